// Part boundaries at round(t * rate), with nothing drifting.
#include <gtest/gtest.h>

#include "score.h"

namespace {

play::Unit unit(const char *text) {
  play::Unit u{0, 0};
  EXPECT_TRUE(play::unit_from_text(text, &u)) << text;
  return u;
}

TEST(Score, UnitText) {
  struct Case {
    const char *text;
    uint64_t num, den;
  } good[] = {{"20", 20, 1}, {"12.5", 25, 2}, {"+1.000", 1, 1}, {"0.001", 1, 1000},
              {"1000", 1000, 1}, {".5", 1, 2}, {"3.141592653", 3141592653u, 1000000000}};
  for (const Case &c : good) {
    play::Unit u = unit(c.text);
    EXPECT_EQ(u.num, c.num) << c.text;
    EXPECT_EQ(u.den, c.den) << c.text;
  }
  play::Unit u;
  for (const char *bad : {"", ".", "0", "0.0", "1e3", "1.2.3", "-5", "1.0000000001", "20ms"})
    EXPECT_FALSE(play::unit_from_text(bad, &u)) << bad;
}

TEST(Score, PartsOfAPair) {
  // 12.5 ms at 44100 Hz: 551.25 samples a unit.
  play::Score s = play::make_score({{3349, 10}, {4095, 1}}, unit("12.5"), 44100);
  ASSERT_EQ(s.notes.size(), 2u);
  const play::Note &a = s.notes[0], &b = s.notes[1];
  EXPECT_EQ(a.pitch, 3349);
  EXPECT_EQ(a.start, 0u);
  EXPECT_EQ(a.soft_end, 1103u);    // 1102.5 rounds up
  EXPECT_EQ(a.medium_end, 2205u);  // 2205
  EXPECT_EQ(a.end, 7718u);         // 7717.5
  EXPECT_EQ(b.start, a.end);
  EXPECT_EQ(b.soft_end, 8820u);    // 8820
  EXPECT_EQ(b.end, 10474u);        // 19 units: 10473.75
  EXPECT_EQ(s.samples, b.end);
}

TEST(Score, NoDrift) {
  // 100000 pairs at a unit whose sample count has no short period: every
  // boundary is where the running time puts it, worked out here directly.
  std::vector<play::Pair> pairs;
  for (int k = 0; k < 100000; k++)
    pairs.push_back({3000, 1 + k % 7});
  const uint64_t num = 1234567, den = 1000000;  // 1.234567 ms
  const long rate = 48000;
  play::Score s = play::make_score(pairs, unit("1.234567"), rate);
  uint64_t units = 0;
  auto at = [&](uint64_t u) {
    // round(u * num / den ms * rate / 1000), halves up
    uint64_t n = u * num * (uint64_t)rate, d = den * 1000;
    return (2 * n + d) / (2 * d);
  };
  for (size_t k = 0; k < pairs.size(); k++) {
    const play::Note &n = s.notes[k];
    ASSERT_EQ(n.start, at(units)) << k;
    ASSERT_EQ(n.soft_end, at(units + 2)) << k;
    ASSERT_EQ(n.medium_end, at(units + 4)) << k;
    units += 4 + (uint64_t)pairs[k].duration;
    ASSERT_EQ(n.end, at(units)) << k;
  }
  EXPECT_EQ(s.samples, at(units));
}

}  // namespace
