// The output: a format 0 standard MIDI file in the one form midibas reads.
// The track holds a name and the tempo (delta 0 each), then delta 0 and
// the status 0x90, then only running-status triples (key, velocity, one
// delta), closed by FF 2F 00 where the next triple would be. No byte from
// position 21 to the status byte is 0x90, so midibas's search stops on the
// stream's status.
#ifndef MIDIBAS_PREP_WRITER_H
#define MIDIBAS_PREP_WRITER_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "plan.h"

namespace prep {

// The unit in milliseconds as an exact decimal: mantissa / 10^decimals.
struct Unit {
  long long mantissa = 20;
  int decimals = 0;
  double ms() const;
};

// The division and tempo at which 5 ticks last one unit.
struct Timing {
  uint16_t division;
  uint32_t tempo;  // microseconds per quarter note
  bool exact;      // false: the nearest tempo the 24-bit field can hold
};

Timing choose_timing(const Unit &unit);

// The delta bytes after a pair of duration I (1 to 52): one byte for
// I <= 25, else 0x81 and a byte below 0x80 that midibas (129 + n) and a
// standard reader (128 + n) both take as duration I. Returns the count.
int delta_bytes(int duration, uint8_t out[2]);

// The whole output file for the plan.
std::string write_output(const std::vector<Pair> &pairs, const Timing &timing,
                         const std::string &name);

// How much of a written stream midibas plays: it loads the file's first
// 60001 bytes and stops at the end of what it loaded. The listing it then
// writes is a program of program_bytes as the target stores it.
struct Reach {
  bool whole;           // every pair is read
  long long units;      // the target's time of the pairs read
  size_t program_bytes;
};
Reach midibas_reach(const std::string &file);

}  // namespace prep

#endif
