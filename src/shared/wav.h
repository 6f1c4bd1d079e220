// The WAV file: RIFF WAVE, 16-bit PCM, one channel.
#ifndef MIDIBAS_SHARED_WAV_H
#define MIDIBAS_SHARED_WAV_H

#include <stdint.h>

#include <string>

namespace wav {

enum : unsigned { HEADER = 44 };

// The most samples a WAV file can hold: its sizes are 32-bit.
const uint64_t MAX_SAMPLES = (0xFFFFFFFFull - (HEADER - 8)) / 2;

// A whole file of `samples` (at most MAX_SAMPLES) samples: the header
// filled in and the samples zero, to be written at HEADER on (16-bit
// little-endian). Throws std::length_error or std::bad_alloc when the
// file cannot be held in memory.
std::string file(uint64_t samples, long rate);

}  // namespace wav

#endif
