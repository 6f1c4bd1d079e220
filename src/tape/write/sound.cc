#include "sound.h"

#include <math.h>

#include "sine.h"
#include "wav.h"

namespace tape {

namespace {

const uint32_t HZ[] = {1812, 2577, 2128, 1359};  // ZERO, ONE, LEADER, SYNC

// A cycle's length in ticks.
uint64_t cycle_ticks(unsigned part) { return TICKS_PER_SECOND / HZ[part]; }

static_assert(TICKS_PER_SECOND % 1812 == 0 && TICKS_PER_SECOND % 2577 == 0 &&
                  TICKS_PER_SECOND % 2128 == 0 && TICKS_PER_SECOND % 1359 == 0,
              "every cycle lasts whole ticks");
static_assert(TICKS_PER_SECOND < (1ull << 32), "a phase of 32 bits times a second fits 64");

enum : unsigned { TABLE_BITS = 16, TABLE_SIZE = 1u << TABLE_BITS, FRACTION_BITS = 32 - TABLE_BITS };

// One period of the sine at LEVEL, in 2^-FRACTION_BITS of a sample step,
// with the first value repeated at the end.
std::vector<int64_t> sine_table() {
  std::vector<double> s = sine::period(TABLE_SIZE);
  std::vector<int64_t> t(TABLE_SIZE + 1);
  for (unsigned j = 0; j < TABLE_SIZE; j++)
    t[j] = llround(s[j] * LEVEL * (double)(1u << FRACTION_BITS));
  t[TABLE_SIZE] = t[0];
  return t;
}

// The sample at a 32-bit phase, rounded to the nearest step (halves up).
int16_t sample_at(const std::vector<int64_t> &table, uint64_t phase) {
  uint64_t j = phase >> FRACTION_BITS, f = phase & ((1u << FRACTION_BITS) - 1);
  int64_t v = table[j] * (1 << FRACTION_BITS) + (table[j + 1] - table[j]) * (int64_t)f;
  // In 2^-32 of a step; shifted over a bias so that only non-negative
  // numbers are shifted.
  const int64_t BIAS = 1 << 16;
  uint64_t u = (uint64_t)(v + BIAS * ((int64_t)1 << 32) + ((int64_t)1 << 31));
  return (int16_t)((int64_t)(u >> 32) - BIAS);
}

uint64_t ceil_div(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

}  // namespace

TapeSound::TapeSound(const std::string &header_block, const std::string &data_block) {
  add_program(header_block, data_block);
}

uint64_t TapeSound::add_program(const std::string &header_block, const std::string &data_block) {
  const uint64_t start = ticks_;
  add_silence(TICKS_PER_SECOND);
  add(LEADER, 10240);
  add(SYNC, 1);
  add_bytes(header_block);
  add(LEADER, 5);
  add_silence(TICKS_PER_SECOND);
  add(LEADER, 5120);
  add(SYNC, 1);
  add_bytes(data_block);
  add(LEADER, 5);
  add_silence(TICKS_PER_SECOND);
  return start;
}

void TapeSound::add_silence(uint64_t ticks) {
  parts_.push_back(SILENCE);
  silences_.push_back(ticks);
  ticks_ += ticks;
}

void TapeSound::add(Part part, unsigned count) {
  parts_.insert(parts_.end(), count, part);
  ticks_ += count * cycle_ticks(part);
}

void TapeSound::add_bytes(const std::string &bytes) {
  for (char c : bytes)
    for (int bit = 0; bit < 8; bit++)
      add(((unsigned char)c >> bit) & 1u ? ONE : ZERO, 1);
}

uint64_t TapeSound::samples(long rate) const { return ceil_div(ticks_ * (uint64_t)rate, TICKS_PER_SECOND); }

std::string TapeSound::wav(long rate) const {
  std::string file = wav::file(samples(rate), rate);
  render(rate, reinterpret_cast<unsigned char *>(&file[wav::HEADER]));
  return file;
}

void TapeSound::render(long rate, unsigned char *out) const {
  const std::vector<int64_t> table = sine_table();
  const uint64_t r = (uint64_t)rate, second_phase = TICKS_PER_SECOND << 32;
  // A cycle of P ticks covers the times n / rate in [K, K + P) ticks; the
  // phase of sample n is (n * TICKS_PER_SECOND - K * rate) / (P * rate) of
  // a cycle, kept as a 32-bit whole part and an exact remainder.
  uint64_t start = 0;
  size_t silence = 0;
  for (uint8_t part : parts_) {
    if (part == SILENCE) {
      start += silences_[silence++];  // the file's samples are zero already
      continue;
    }
    uint64_t length = cycle_ticks(part);
    uint64_t first = ceil_div(start * r, TICKS_PER_SECOND);
    uint64_t end = ceil_div((start + length) * r, TICKS_PER_SECOND);
    start += length;
    uint64_t den = length * r;
    uint64_t step = second_phase / den, step_rest = second_phase % den;
    uint64_t num = (first * TICKS_PER_SECOND - (start - length) * r) << 32;
    uint64_t phase = num / den, rest = num % den;
    for (uint64_t n = first; n < end; n++) {
      int16_t s = sample_at(table, phase);
      out[2 * n] = (unsigned char)((uint16_t)s & 0xFF);
      out[2 * n + 1] = (unsigned char)((uint16_t)s >> 8);
      phase += step;
      rest += step_rest;
      if (rest >= den) {
        rest -= den;
        phase++;
      }
    }
  }
}

}  // namespace tape
