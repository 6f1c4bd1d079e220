// Band-limited square waves: one period each, as a table read with a
// 32-bit phase. A square of frequency f is the sum of its odd harmonics
// h * f with amplitude 4 / (pi h); keeping only those below half the rate
// leaves nothing to fold back. The shape depends only on how many
// harmonics are kept, so the tables are made once per count.
#ifndef MIDIBAS_PLAY_WAVETABLE_H
#define MIDIBAS_PLAY_WAVETABLE_H

#include <stdint.h>

#include <map>
#include <vector>

namespace play {

enum : unsigned {
  TABLE_BITS = 14,
  TABLE_SIZE = 1u << TABLE_BITS,  // 8 times the highest harmonic at 192 kHz
  TABLE_ONE = 1u << 16,           // the table's value for a square's +1
};

// The number of odd harmonics of PITCH below half the rate (0: silent).
// The target plays PITCH p at 195312.5 / (4096 - p) Hz.
unsigned harmonics(int pitch, long rate);

// The phase advance a sample for PITCH, in 2^-32 of a period.
uint32_t phase_step(int pitch, long rate);

class SquareTables {
public:
  // Tables for each of the given harmonic counts (0 is skipped).
  explicit SquareTables(const std::vector<unsigned> &counts);

  // TABLE_SIZE + 1 values (the last repeats the first) for a count made
  // by the constructor.
  const int32_t *table(unsigned count) const { return tables_.at(count).data(); }

private:
  std::map<unsigned, std::vector<int32_t>> tables_;
};

}  // namespace play

#endif
