#include "wav.h"

#include <stdexcept>

namespace wav {

namespace {

void put16(std::string &s, size_t at, uint32_t v) {
  s[at] = (char)(v & 0xFF);
  s[at + 1] = (char)((v >> 8) & 0xFF);
}

void put32(std::string &s, size_t at, uint32_t v) {
  put16(s, at, v & 0xFFFF);
  put16(s, at + 2, v >> 16);
}

}  // namespace

std::string file(uint64_t samples, long rate) {
  uint32_t data = (uint32_t)(2 * samples);
  std::string s;
  // On a 32-bit system the file may be larger than any string can be.
  if (HEADER + (uint64_t)data > s.max_size())
    throw std::length_error("a WAV file larger than memory");
  s.assign(HEADER + (size_t)data, '\0');
  s.replace(0, 4, "RIFF");
  put32(s, 4, HEADER - 8 + data);
  s.replace(8, 8, "WAVEfmt ");
  put32(s, 16, 16);                 // the format chunk's size
  put16(s, 20, 1);                  // PCM
  put16(s, 22, 1);                  // one channel
  put32(s, 24, (uint32_t)rate);     // samples a second
  put32(s, 28, (uint32_t)rate * 2); // bytes a second
  put16(s, 32, 2);                  // bytes a sample
  put16(s, 34, 16);                 // bits a sample
  s.replace(36, 4, "data");
  put32(s, 40, data);
  return s;
}

}  // namespace wav
