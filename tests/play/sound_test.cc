// The sound's building blocks: the sine, the harmonic counts, the phase
// steps, the tables, the WAV header.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>

#include "sine.h"
#include "synth.h"
#include "wav.h"
#include "wavetable.h"

namespace {

// The sine is checked against the C library over one period of TABLE_SIZE points. The 1e-15 bound
// leaves room for rounding error only.
TEST(Sound, SineMatchesTheLibrary) {
  std::vector<double> s = sine::period(play::TABLE_SIZE);
  double worst = 0;
  for (unsigned j = 0; j < s.size(); j++)
    worst = std::max(worst, fabs(s[j] - sin(2 * M_PI * j / s.size())));
  EXPECT_LT(worst, 1e-15);
}

// For every rate and pitch, harmonics(p, rate) must count exactly the odd harmonics 1, 3, ...,
// 2k-1 of f that lie below half the rate. So the highest one counted is below that limit and the
// next, 2k+1, is not. audible must say whether f itself is below it.
TEST(Sound, HarmonicsBelowHalfTheRate) {
  for (long rate : {8000L, 22050L, 44100L, 48000L, 192000L}) {
    for (int p = 0; p < 4096; p++) {
      double f = 195312.5 / (4096 - p);
      unsigned k = play::harmonics(p, rate);
      if (k > 0) {
        EXPECT_LT((2 * k - 1) * f, rate / 2.0) << p << " at " << rate;
      }
      EXPECT_GE((2 * k + 1) * f, rate / 2.0) << p << " at " << rate;
      EXPECT_EQ(play::audible(p, rate), f < rate / 2.0) << p << " at " << rate;
    }
  }
  // Pitch 4047 gives f = 195312.5/49, about 3986 Hz. At 44100 the limit is 22050: 5f is about
  // 19930 and fits, while 7f is about 27900 and does not, so the count is 3.
  EXPECT_EQ(play::harmonics(4047, 44100), 3u);  // 3986 Hz: 1, 3, 5
  EXPECT_EQ(play::harmonics(0, 192000), 1007u);
}

// The step is the share of a full turn per sample, scaled by 2^32, and must be within half of one
// step unit of the exact value. Frequencies at or above half the rate are skipped.
TEST(Sound, PhaseStep) {
  for (long rate : {8000L, 44100L, 192000L})
    for (int p : {0, 110, 3349, 4047, 4087}) {
      double exact = 195312.5 / (4096 - p) / rate * 4294967296.0;
      if (exact < 4294967296.0 / 2) {
        EXPECT_LE(fabs(play::phase_step(p, rate) - exact), 0.5) << p << " at " << rate;
      }
    }
}

// Tables are built only for the listed harmonic counts, and asking for any other count throws. In
// the table, 65536 stands for the square's level, and the entry at TABLE_SIZE repeats entry 0.
TEST(Sound, SquareTables) {
  play::SquareTables tables({1, 3, 231});
  // One harmonic: the fundamental, 4/pi of the square.
  const int32_t *one = tables.table(1);
  for (unsigned j = 0; j < play::TABLE_SIZE; j += 97)
    EXPECT_NEAR(one[j], 4 / M_PI * 65536 * sin(2 * M_PI * j / play::TABLE_SIZE), 0.5001);
  EXPECT_EQ(one[play::TABLE_SIZE], one[0]);
  // Many: a square with the ripple of its cut-off, between 0.9 and 1.2 of
  // the square's level over the middle of each half period.
  const int32_t *many = tables.table(231);
  for (unsigned j = play::TABLE_SIZE / 16; j < play::TABLE_SIZE * 7 / 16; j++) {
    EXPECT_GT(many[j], 0.9 * 65536) << j;
    EXPECT_LT(many[j], 1.2 * 65536) << j;
    EXPECT_EQ(many[j + play::TABLE_SIZE / 2], -many[j]) << j;
  }
  EXPECT_THROW(tables.table(2), std::out_of_range);
}

// The largest sample, at volume 15 times LEVEL_PER_VOLUME, must stay under the 16-bit maximum for
// every harmonic count. That includes the overshoot of the many-harmonic squares.
TEST(Sound, LoudestStaysBelowFullScale) {
  // The peak of any band-limited square, at volume 15.
  play::SquareTables tables({1, 2, 3, 10, 231});
  for (unsigned k : {1u, 2u, 3u, 10u, 231u}) {
    const int32_t *t = tables.table(k);
    int32_t peak = *std::max_element(t, t + play::TABLE_SIZE);
    EXPECT_LT((int64_t)peak * 15 * play::LEVEL_PER_VOLUME / 65536, 32767) << k;
  }
}

// At 44100 the fundamentals of pitches 4095 and 4088 lie above half the rate, so their spans must
// be all zeros. The buffer is prefilled with 0xAA so that any sample render leaves unwritten shows
// up.
TEST(Sound, RestsAndPartsInTheSamples) {
  play::Score s = play::make_score({{4095, 2}, {4047, 6}, {4088, 1}}, {1, 1}, 44100);
  std::vector<unsigned char> out(2 * s.samples, 0xAA);
  play::render(s, 44100, out.data());
  auto sample = [&](uint64_t n) { return (int16_t)(out[2 * n] | out[2 * n + 1] << 8); };
  for (const play::Note &n : {s.notes[0], s.notes[2]})
    for (uint64_t i = n.start; i < n.end; i++)
      ASSERT_EQ(sample(i), 0) << i;
  const play::Note &n = s.notes[1];
  EXPECT_EQ(sample(n.start), 0);  // the phase starts at zero
  int peak[3] = {0, 0, 0};
  uint64_t bounds[4] = {n.start, n.soft_end, n.medium_end, n.end};
  for (int part = 0; part < 3; part++)
    for (uint64_t i = bounds[part]; i < bounds[part + 1]; i++)
      peak[part] = std::max(peak[part], abs(sample(i)));
  // The peaks of the three parts of a sounding note must stand close to 4:6:8 against each other.
  EXPECT_NEAR(peak[1] * 4.0 / peak[0], 6, 0.05);
  EXPECT_NEAR(peak[2] * 4.0 / peak[0], 8, 0.05);
}

TEST(Sound, WavHeader) {
  // The file is 50 bytes: a 44-byte header followed by 3 samples of 2 bytes each.
  std::string w = wav::file(3, 22050);
  ASSERT_EQ(w.size(), 50u);
  const unsigned char expect[44] = {
      'R', 'I', 'F', 'F', 42, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
      16, 0, 0, 0, 1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0,
      2, 0, 16, 0, 'd', 'a', 't', 'a', 6, 0, 0, 0};
  EXPECT_EQ(w.substr(0, 44), std::string((const char *)expect, 44));
  EXPECT_EQ(wav::MAX_SAMPLES, 2147483629u);
}

}  // namespace
