/*
 * Builds the 128-byte prefix, then the program header, then the program, writing 16-bit fields
 * with put16.
 */
#include "cas.h"

namespace tape {

namespace {

void put16(std::string &s, size_t at, size_t v) {
  s[at] = (char)(v & 0xFF);
  s[at + 1] = (char)((v >> 8) & 0xFF);
}

}  // namespace

std::string program_header(size_t length, bool autorun) {
  std::string h(PROGRAM_HEADER, '\0');
  h[1] = '\x01';
  put16(h, 2, length);
  h[4] = autorun ? '\xFF' : '\0';
  return h;
}

std::string cas_file(const std::string &program, bool autorun) {
  size_t size = CAS_PREFIX + PROGRAM_HEADER + program.size();
  std::string f(CAS_PREFIX, '\0');
  f.reserve(size);
  f[0] = '\x11';
  // For a 100-byte program the file is 244 bytes: 1 whole block of 128, with 116 bytes in the last
  // block.
  put16(f, 2, size / 128);
  f[4] = (char)(size % 128);
  f += program_header(program.size(), autorun);
  f += program;
  return f;
}

}  // namespace tape
