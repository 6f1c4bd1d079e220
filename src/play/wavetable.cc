#include "wavetable.h"

#include <algorithm>

#include "sine.h"

namespace play {

namespace {

// 195312.5 Hz, the tone generator's clock, times two: f = CLOCK2 / (2 (4096 - p)).
const uint64_t CLOCK2 = 390625;
const double PI = 3.14159265358979323846;

// Nearest integer, halves away from zero, with nothing but a conversion
// that truncates (the same on every system).
int32_t nearest(double x) {
  return x >= 0 ? (int32_t)(x + 0.5) : -(int32_t)(-x + 0.5);
}

}  // namespace

unsigned harmonics(int pitch, long rate) {
  // h f < rate / 2  <=>  h * CLOCK2 < rate * (4096 - p)
  uint64_t limit = (uint64_t)rate * (uint64_t)(4096 - pitch);
  uint64_t highest = (limit - 1) / CLOCK2;  // largest h with h * CLOCK2 < limit
  return (unsigned)((highest + 1) / 2);
}

uint32_t phase_step(int pitch, long rate) {
  uint64_t den = 2 * (uint64_t)rate * (uint64_t)(4096 - pitch);
  return (uint32_t)(((CLOCK2 << 32) + den / 2) / den);
}

SquareTables::SquareTables(const std::vector<unsigned> &counts) {
  std::vector<unsigned> wanted;
  for (unsigned c : counts)
    if (c > 0)
      wanted.push_back(c);
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  if (wanted.empty())
    return;

  std::vector<double> sine = sine::period(TABLE_SIZE), sum(TABLE_SIZE, 0.0);
  const double scale = 4 / PI * TABLE_ONE;
  size_t next = 0;
  // Harmonic by harmonic, in one order, keeping the sum at each count
  // asked for.
  for (unsigned k = 1; next < wanted.size(); k++) {
    unsigned h = 2 * k - 1;
    double weight = scale / (double)h;
    // sin(2 pi h j / N) is the sine table's entry h j mod N.
    for (unsigned j = 0, at = 0; j < TABLE_SIZE; j++, at = (at + h) & (TABLE_SIZE - 1))
      sum[j] += weight * sine[at];
    if (k == wanted[next]) {
      std::vector<int32_t> t(TABLE_SIZE + 1);
      for (unsigned j = 0; j < TABLE_SIZE; j++)
        t[j] = nearest(sum[j]);
      t[TABLE_SIZE] = t[0];
      tables_.emplace(k, std::move(t));
      next++;
    }
  }
}

}  // namespace play
