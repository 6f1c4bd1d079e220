// The line, the pitch shift, the time plan and the output form.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "line.h"
#include "names.h"
#include "options.h"
#include "pitch.h"
#include "plan.h"
#include "table.h"
#include "thin.h"
#include "writer.h"

namespace {

// Builds a Note starting at `tick` whose start and end times are in seconds, at 100 ticks a
// second. The other fields take fixed values.
prep::Note note(uint64_t tick, int key, double end_tick) {
  // 100 ticks a second.
  return {tick, (double)tick / 100.0, end_tick / 100.0, 0, 0, (uint8_t)key, 90};
}

// Renders a line as "key@start-end", with times rounded to hundredths of a second so the
// expectations read in the same ticks as note().
std::vector<std::string> show(const prep::Line &l) {
  std::vector<std::string> s;
  for (const prep::LineNote &n : l.notes)
    s.push_back(std::to_string(n.key) + "@" + std::to_string(std::lround(n.start * 100)) + "-" +
                std::to_string(std::lround(n.end * 100)));
  return s;
}

// The chord at tick 0 keeps only 72, so 67 and 60 are left out. 65 starts under 72 while 72 still
// sounds, so it is left out too, making left_out 3. 60 starts as 72 ends; 64 is higher and cuts 60
// at 150. The second 64 is equal and cuts the first 64 at 180.
TEST(Line, HighestOfAChordLowerUnderneathLeftOutHigherOrEqualCuts) {
  // Notes in pair_notes' order: by tick, the highest first.
  std::vector<prep::Note> in = {
      note(0, 72, 100), note(0, 67, 100), note(0, 60, 100),  // a chord: 72 counts
      note(50, 65, 80),                                     // under 72, still sounding: out
      note(100, 60, 300),                                   // 72 ended at 100: takes over
      note(150, 64, 200),                                   // above 60: cuts it at 150
      note(180, 64, 260),                                   // equal: cuts again
      note(400, 50, 420),                                   // after a rest
  };
  prep::Line l = prep::extract_line(in.data(), in.data() + in.size(), prep::Window());
  EXPECT_EQ(show(l), (std::vector<std::string>{"72@0-100", "60@100-150", "64@150-180", "64@180-260", "50@400-420"}));
  EXPECT_EQ(l.left_out, 3u);

  // The window keeps the notes that start in it, from <= start < to.
  prep::Window w;
  w.from = 1.0;
  w.to = 1.8;
  // Between 1.0 and 1.8 s, 60 at 1.00 and 64 at 1.50 are kept, and 64 at 1.80 is excluded because
  // `to` is exclusive. The kept 64 therefore runs to its own end at 2.00, since the note that cut
  // it is gone.
  prep::Line part = prep::extract_line(in.data(), in.data() + in.size(), w);
  EXPECT_EQ(show(part), (std::vector<std::string>{"60@100-150", "64@150-200"}));
}

// Builds a line note with fixed times, the given key and 100 as its last field.
prep::LineNote ln(int key) { return {0.0, 1.0, key, 100}; }

// The shift that places the most keys in range wins. Ties go to the smallest shift, then to the
// upward one. These cases show a range of 31 to 106: for {30, 106}, shifts of 0, +12 and -12 each
// place one key, so 0 wins.
TEST(Pitch, AutoShiftCountsNotesInRangeAndBreaksTiesSmallThenUp) {
  struct Case {
    std::vector<int> keys;
    int shift;
  } cases[] = {
      {{60, 64, 67}, 0},
      {{20, 22, 25}, 12},                // too low by an octave
      {{10, 12, 15, 110}, 24},
      {{110, 115, 118}, -12},
      {{25, 112}, 12},                   // +12 and -12 each place one; 0 none: up wins
      {{30, 106}, 0},                    // 0, +12 and -12 each place one: 0 wins
      {{0, 1, 2}, 36},
      {{127, 126}, -24},
  };
  for (const Case &c : cases) {
    std::vector<prep::LineNote> notes;
    for (int k : c.keys)
      notes.push_back(ln(k));
    // The first key is printed so that a failing case can be told apart from the others.
    EXPECT_EQ(prep::auto_shift(notes), c.shift) << c.keys.front();
  }
}

TEST(Pitch, FoldMovesByOctavesIntoTheTableOrDrops) {
  std::vector<prep::LineNote> notes = {ln(20), ln(31), ln(106), ln(107), ln(127), ln(0)};
  std::vector<prep::LineNote> dropped = notes;
  // With folding on, each out-of-range key moves by whole octaves into 31 to 106. So 20 becomes
  // 32, 107 becomes 95, 127 becomes 103 and 0 becomes 36, four folded in all.
  prep::PitchResult r = prep::apply_pitch(notes, 0, true);
  std::vector<int> keys;
  for (auto &n : notes)
    keys.push_back(n.key);
  EXPECT_EQ(keys, (std::vector<int>{32, 31, 106, 95, 103, 36}));
  EXPECT_EQ(r.folded, 4u);
  // With a shift of 5 and no folding, the keys become 25, 36, 111, 112, 132 and 5. Only 36 lies in
  // range, so the other five are dropped.
  r = prep::apply_pitch(dropped, 5, false);
  keys.clear();
  for (auto &n : dropped)
    keys.push_back(n.key);
  EXPECT_EQ(keys, (std::vector<int>{36}));
  EXPECT_EQ(r.dropped, 5u);
}

// Pairs as "key:units" ("r:units" silent, "+key:units" struck again).
std::vector<std::string> show(const prep::Plan &p) {
  std::vector<std::string> s;
  for (const prep::Pair &x : p.pairs)
    s.push_back((x.velocity == 0 ? std::string("r") : (x.restrike ? "+" : "") + std::to_string(x.key)) +
                ":" + std::to_string(x.units));
  return s;
}

// Builds a line note spanning start to end seconds with the given key, and 100 as its last field.
prep::LineNote at(double start, double end, int key) { return {start, end, key, 100}; }

// At 0.02 s a unit, a 1 s note is 50 units. Longer notes are split into near-equal restruck pairs,
// longer first: 2.3 s is 115 units, giving 39, 38 and 38. A gap under 5 units lengthens the note
// before it; a gap of 5 or more becomes a silent pair, at most 40 units each, so a gap of 120
// units gives three.
TEST(Plan, NotesRestsAndStrikesInUnits) {
  const double u = 0.02;
  struct Case {
    const char *what;
    std::vector<prep::LineNote> notes;
    std::vector<std::string> pairs;
  } cases[] = {
      {"one note", {at(3.0, 4.0, 60)}, {"60:50"}},
      {"long note struck again", {at(0, 3.0, 60)}, {"60:50", "+60:50", "+60:50"}},
      {"uneven split, longer first", {at(0, 2.3, 60)}, {"60:39", "+60:38", "+60:38"}},
      {"rest under 5 units joins", {at(0, 0.42, 60), at(0.5, 0.6, 62)}, {"60:25", "62:5"}},
      {"rest of 5 units or more is silent", {at(0, 0.4, 60), at(0.5, 0.6, 62)}, {"60:20", "r:5", "62:5"}},
      {"long rest in several silent pairs", {at(0, 0.1, 60), at(2.5, 2.6, 62)}, {"60:5", "r:40", "r:40", "r:40", "62:5"}},
      {"short notes last 5 units", {at(0, 0.01, 60), at(0.02, 0.03, 62), at(0.3, 0.4, 64)},
       {"60:5", "62:5", "r:5", "64:5"}},
      {"clock catches up after dense notes",
       {at(0, 0.02, 60), at(0.04, 0.06, 61), at(0.08, 0.1, 62), at(0.12, 0.5, 63), at(1.0, 1.1, 64)},
       {"60:5", "61:5", "62:5", "63:10", "r:25", "64:5"}},
  };
  // In the dense case notes start at 0, 2, 4 and 6 units, but each pair takes at least 5, so 63
  // starts at clock 15. It is cut to end at its own end of 25 units, and the rest up to 64 at 50
  // units is 25.
  for (const Case &c : cases)
    EXPECT_EQ(show(prep::make_plan(c.notes, u)), c.pairs) << c.what;
}

TEST(Plan, PropertiesHoldOverRandomLines) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 300; round++) {
    // The unit runs from 5 ms to just under 105 ms.
    double unit = 0.005 + (rng() % 1000) / 10000.0;
    std::vector<prep::LineNote> notes;
    double t = (rng() % 100) / 10.0;
    int n = 1 + (int)(rng() % 60);
    for (int i = 0; i < n; i++) {
      double len = unit * (0.2 + (rng() % 3000) / 20.0);
      // About a third of the notes are followed by a gap of up to 200 units; the rest run on into
      // the next note.
      double gap = rng() % 3 == 0 ? unit * (rng() % 2000) / 10.0 : 0.0;
      notes.push_back(at(t, t + len, 31 + (int)(rng() % 76)));
      t += len + gap;
    }
    prep::Plan p = prep::make_plan(notes, unit);
    // Every note is there in order with its pitch. A note starts at most
    // half a unit early; late only by what the notes before it lacked of 5
    // units apart, and that lateness melts away over the next gaps.
    long long clock = 0;
    size_t next = 0;
    double prev_error = 0.0, prev_time = 0.0;
    for (const prep::Pair &x : p.pairs) {
      // Every pair lasts 5 to 56 units.
      ASSERT_GE(x.units, 5);
      ASSERT_LE(x.units, 56);
      // Only a fresh note is matched against the input. Restruck and silent pairs just move the
      // clock forward.
      if (x.velocity != 0 && !x.restrike) {
        ASSERT_LT(next, notes.size());
        EXPECT_EQ(x.key, notes[next].key);
        double time = (notes[next].start - notes[0].start) / unit;
        double error = (double)clock - time;
        EXPECT_GE(error, -0.5 - 1e-9) << round << " note " << next;
        if (next > 0) {
          // If the previous note was 2 units late and this one starts 3 units after it in the
          // input, it may be up to max(0.5, 2 + 5 - 3) = 4 units late.
          EXPECT_LE(error, std::max(0.5, prev_error + 5.0 - (time - prev_time)) + 1e-9)
              << round << " note " << next;
        }
        prev_error = error;
        prev_time = time;
        next++;
      }
      clock += x.units;
    }
    EXPECT_EQ(next, notes.size());
    // The plan's total equals the sum of its pair units.
    EXPECT_EQ(clock, p.units);
  }
}

// The plan's pairs walked as the target plays them: each line note's
// start on the target's clock, and the tune's end.
struct Played {
  std::vector<long long> starts;
  long long end = 0;
};

// A sounding pair that is not restruck starts a line note at the clock's value before its own
// units are added.
Played played(const prep::Plan &p) {
  Played r;
  for (const prep::Pair &x : p.pairs) {
    if (x.velocity != 0 && !x.restrike)
      r.starts.push_back(r.end);
    r.end += x.units;
  }
  return r;
}

// How late the plan of `notes` starts its latest note, and how far past
// the last note's end it ends, in units.
std::pair<double, double> lateness(const std::vector<prep::LineNote> &notes, double unit) {
  // Starts are matched to notes by position, and both times are measured in units from the first
  // note's start.
  Played p = played(prep::make_plan(notes, unit));
  double latest = 0.0;
  for (size_t i = 0; i < p.starts.size() && i < notes.size(); i++)
    latest = std::max(latest, (double)p.starts[i] - (notes[i].start - notes[0].start) / unit);
  return {latest, (double)p.end - (notes.back().end - notes[0].start) / unit};
}


// Numbers each note in its source field so that notes left out can be named by their position in
// the input.
std::vector<prep::LineNote> numbered(std::vector<prep::LineNote> notes) {
  for (size_t i = 0; i < notes.size(); i++)
    notes[i].source = (uint32_t)i;
  return notes;
}

TEST(Thin, TheLateLimitIsAQuarterSecondOrHalfAUnit) {
  // The limit is 250 ms divided by the unit, but never under half a unit. So 20 ms gives 12.5
  // units, while 1000 ms would give 0.25 and is raised to 0.5.
  EXPECT_DOUBLE_EQ(prep::late_limit(20), 12.5);
  EXPECT_DOUBLE_EQ(prep::late_limit(1), 250.0);
  EXPECT_DOUBLE_EQ(prep::late_limit(500), 0.5);
  EXPECT_DOUBLE_EQ(prep::late_limit(1000), 0.5);
}

// The fewest notes a line must lose to keep within `late` units, by
// trying every choice (the first note always kept; a note left out gives
// its time to the kept note before it).
size_t fewest_to_thin(const std::vector<prep::LineNote> &notes, double unit, double late) {
  const size_t n = notes.size();
  size_t best = n;
  // Bit i-1 of the mask marks note i as left out, so there are 2^(n-1) choices and only short
  // lines can be searched.
  for (uint32_t mask = 0; mask < (1u << (n - 1)); mask++) {
    size_t out = (size_t)__builtin_popcount(mask);
    // A choice that leaves out as many notes as the best found so far cannot improve on it.
    if (out >= best)
      continue;
    std::vector<prep::LineNote> kept;
    for (size_t i = 0; i < n; i++) {
      // A left-out note hands its time to the kept note before it by stretching that note's end.
      if (i > 0 && (mask >> (i - 1)) & 1)
        kept.back().end = std::max(kept.back().end, notes[i].end);
      else
        kept.push_back(notes[i]);
    }
    Played p = played(prep::make_plan(kept, unit));
    // The end may run at most `late` units past the last input note's end, with 1e-9 of floating
    // slack.
    bool ok = (double)p.end <= (notes.back().end - notes[0].start) / unit + late + 1e-9;
    for (size_t i = 0; ok && i < kept.size(); i++)
      ok = (double)p.starts[i] - (kept[i].start - notes[0].start) / unit <= late + 1e-9;
    if (ok)
      best = out;
  }
  return best;
}

TEST(Thin, LeavesOutTheFewestNotesAndThoseThatMatterLeast) {
  // The limit here is 12.5 units. In the run cases notes are 2 units apart but each pair takes 5,
  // so note i falls 3i units behind: note 5 would be 15 late.
  const double u = 0.02, late = prep::late_limit(20);
  // Notes `step` seconds apart, each to the next, the last lasting `last`.
  auto run = [](std::vector<int> keys, double step, double last) {
    std::vector<prep::LineNote> notes;
    for (size_t i = 0; i < keys.size(); i++)
      notes.push_back(at(i * step, i + 1 < keys.size() ? (i + 1) * step : i * step + last, keys[i]));
    return numbered(notes);
  };
  auto inner = [](const std::vector<prep::LineNote> &n, uint32_t i) {
    return i > 0 && i + 1 < n.size() &&
           ((n[i - 1].key < n[i].key && n[i].key < n[i + 1].key) ||
            (n[i - 1].key > n[i].key && n[i].key > n[i + 1].key));
  };
  auto repeated = [](const std::vector<prep::LineNote> &n, uint32_t i) {
    return i > 0 && n[i - 1].key == n[i].key;
  };
  // A note counts as short when it lasts under 2.5 units.
  auto short_note = [u](const std::vector<prep::LineNote> &n, uint32_t i) {
    return n[i].end - n[i].start < 2.5 * u;
  };
  auto any = [](const std::vector<prep::LineNote> &, uint32_t) { return true; };
  struct Case {
    const char *what;
    std::vector<prep::LineNote> notes;
    std::vector<uint32_t> stay;  // notes that must be kept
    std::function<bool(const std::vector<prep::LineNote> &, uint32_t)> may_go;
  } cases[] = {
      {"the lateness is made up: nothing thinned",
       numbered({at(0, 0.02, 60), at(0.04, 0.06, 61), at(0.08, 0.1, 62), at(0.12, 0.5, 63), at(1.0, 1.1, 64)}),
       {0, 1, 2, 3, 4}, any},
      {"a run up in notes 2 units apart: only its inner notes go",
       run({60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79, 81, 83, 84, 72}, 0.04, 1.0),
       {0, 14, 15}, inner},
      {"repeated notes go before new ones",
       run({60, 60, 64, 64, 67, 67, 72, 72, 67, 67, 64, 64, 60, 60, 55, 55, 60}, 0.04, 1.0),
       {0, 2, 4, 6, 8, 10, 12, 14, 16}, repeated},
      {"the shortest go first: quick notes between long ones",
       numbered({at(0.0, 0.3, 60), at(0.3, 0.32, 62), at(0.32, 0.34, 64), at(0.34, 0.36, 65),
                 at(0.36, 0.62, 67), at(0.62, 0.64, 69), at(0.64, 0.66, 71), at(0.66, 0.68, 72),
                 at(0.68, 0.72, 74), at(0.72, 1.2, 76)}),
       {0, 4, 9}, short_note},
      {"a dense end: the line ends in time too",
       run({60, 64, 67, 72, 76, 79, 84, 79, 76, 72, 67, 64}, 0.03, 0.03), {0}, any},
  };
  for (const Case &c : cases) {
    std::vector<prep::LineNote> notes = c.notes;
    // keep_in_time thins `notes` in place and returns the sources of the notes it left out.
    std::vector<uint32_t> left = prep::keep_in_time(notes, u, late);
    // The count left out must equal the brute-force minimum for the same limit.
    EXPECT_EQ(left.size(), fewest_to_thin(c.notes, u, late)) << c.what;
    EXPECT_EQ(left.size() + notes.size(), c.notes.size()) << c.what;
    for (uint32_t i : left) {
      EXPECT_TRUE(std::find(c.stay.begin(), c.stay.end(), i) == c.stay.end()) << c.what << ": " << i;
      EXPECT_TRUE(c.may_go(c.notes, i)) << c.what << ": " << i;
    }
    std::pair<double, double> now = lateness(notes, u);
    EXPECT_LE(now.first, late) << c.what;
    // The end is measured from the kept line's last note. The gap between that end and the input's
    // last end is therefore added to the allowance.
    EXPECT_LE(now.second, late + (c.notes.back().end - notes.back().end) / u + 1e-9) << c.what;
  }
}

TEST(Thin, PropertiesHoldOverRandomLines) {
  std::mt19937 rng(2026);
  size_t thinned_lines = 0, kept_lines = 0;
  for (int round = 0; round < 400; round++) {
    // The limit comes from whole milliseconds, 5 to 45. The unit actually used is that value
    // scaled by 0.5 to about 2.5, so limit and unit do not always agree.
    double unit_ms = 5 + rng() % 41;  // 5 to 45 ms: a pair is shorter than 0.25 s
    double unit = unit_ms / 1000.0 * (0.5 + (rng() % 100) / 50.0);
    double late = prep::late_limit(unit_ms);
    std::vector<prep::LineNote> notes;
    double t = 0.0;
    int n = 2 + (int)(rng() % 200);
    // The spacing runs from half a unit to about 8.7 units, so some lines are far too dense and
    // others fit as they are.
    double pace = unit * (0.5 + (rng() % 100) / 12.0);  // some lines far too dense, some not
    for (int i = 0; i < n; i++) {
      double gap = pace * (0.2 + (rng() % 100) / 50.0);
      // A quarter of the notes last half their gap and leave a rest after them.
      double len = rng() % 4 == 0 ? gap * 0.5 : gap;
      notes.push_back(at(t, t + len, 40 + (int)(rng() % 40)));
      t += gap;
    }
    notes = numbered(notes);
    const std::vector<prep::LineNote> before = notes;
    std::pair<double, double> was = lateness(before, unit);
    std::vector<uint32_t> left = prep::keep_in_time(notes, unit, late);
    // A line that keeps within the limit as it is stays as it is, byte
    // for byte in its plan.
    if (was.first <= late + 1e-9 && was.second <= late + 1e-9) {
      ASSERT_TRUE(left.empty()) << round;
      ASSERT_EQ(show(prep::make_plan(notes, unit)), show(prep::make_plan(before, unit))) << round;
      kept_lines++;
      continue;
    }
    thinned_lines++;
    ASSERT_FALSE(left.empty()) << round;
    // The kept and the thinned are the line, each note once, in order; the
    // first note stays; kept notes keep their start, key and velocity.
    ASSERT_EQ(notes.size() + left.size(), before.size()) << round;
    // The first note is always kept.
    ASSERT_EQ(notes.front().source, 0u);
    std::vector<bool> seen(before.size(), false);
    for (uint32_t s : left)
      seen[s] = true;
    uint32_t prev = 0;
    for (size_t i = 0; i < notes.size(); i++) {
      const prep::LineNote &k = notes[i], &b = before[k.source];
      ASSERT_FALSE(seen[k.source]) << round;
      seen[k.source] = true;
      // Sources must strictly increase, which rules out both reordering and duplicates.
      ASSERT_TRUE(i == 0 || k.source > prev) << round;
      prev = k.source;
      ASSERT_EQ(k.start, b.start);
      ASSERT_EQ(k.key, b.key);
      // A kept note may only grow, since it takes in the time of notes left out after it.
      ASSERT_GE(k.end, b.end);
      // Kept notes never overlap.
      ASSERT_TRUE(i + 1 == notes.size() || k.end <= notes[i + 1].start) << round;
    }
    // In time: no note late past the limit, the end no later than the
    // limit after the line's last note.
    std::pair<double, double> now = lateness(notes, unit);
    EXPECT_LE(now.first, late + 1e-9) << round;
    double end = (double)played(prep::make_plan(notes, unit)).end;
    EXPECT_LE(end, (before.back().end - before.front().start) / unit + late + 1e-9) << round;
  }
  // Both kinds came up.
  EXPECT_GT(thinned_lines, 50u);
  EXPECT_GT(kept_lines, 50u);
}

TEST(Writer, DeltaBytesGiveOneDurationToBothReaders) {
  for (int i = 1; i <= 52; i++) {
    uint8_t d[2];
    // n is the number of bytes written to d.
    int n = prep::delta_bytes(i, d);
    // Up to 25, one byte d with d/5 + 1 = i: i = 1 takes 1 to 4, and i = 25 takes 120 to 124.
    if (i <= 25) {
      ASSERT_EQ(n, 1);
      EXPECT_GE(d[0], 1);
      EXPECT_LE(d[0], 127);
      EXPECT_EQ(d[0] / 5 + 1, i);
    } else {
      // From 26, the first byte is 0x81 and the second x is read as 129 + x by midibas but 128 + x
      // by the standard form. Both must divide by 5 to the same value: for i = 26 only x = 0 fits,
      // giving 129 and 128, both 25 after division.
      ASSERT_EQ(n, 2);
      EXPECT_EQ(d[0], 0x81);
      EXPECT_LT(d[1], 0x80);
      EXPECT_EQ((129 + d[1]) / 5 + 1, i) << "midibas";
      EXPECT_EQ((128 + d[1]) / 5 + 1, i) << "standard";
    }
  }
}

// Checks every whole millisecond from 1 to 1000 plus several decimal units. Each must be met
// exactly, with a tempo that fits 24 bits.
TEST(Writer, FiveTicksAreOneUnitForEveryUnit) {
  std::vector<prep::Unit> units;
  for (long long ms = 1; ms <= 1000; ms++)
    units.push_back({ms, 0});
  for (prep::Unit u : {prep::Unit{205, 1}, prep::Unit{12345, 3}, prep::Unit{99999, 4},
                       prep::Unit{10001, 4}, prep::Unit{9999999, 4}, prep::Unit{1234567, 4}})
    units.push_back(u);
  for (const prep::Unit &u : units) {
    prep::Timing t = prep::choose_timing(u);
    ASSERT_TRUE(t.exact) << u.mantissa << "e-" << u.decimals;
    ASSERT_LE(t.tempo, 0xFFFFFFu);
    // tempo / division microseconds a tick, times 5, is the unit.
    long long scale = 1;
    for (int i = 0; i < u.decimals; i++)
      scale *= 10;
    // tempo/division microseconds a tick, times 5 ticks, equals the unit. For 20 ms: 500000/125 =
    // 4000 µs, times 5 gives 20000 µs.
    EXPECT_EQ((long long)t.tempo * 5 * scale, (long long)t.division * u.mantissa * 1000);
    // No tempo byte may be the status byte 0x90, which the stream test finds by searching for its
    // first occurrence.
    for (int b = 0; b < 3; b++)
      EXPECT_NE((t.tempo >> (8 * b)) & 0xFF, 0x90u);
  }
  // The default unit at an ordinary tempo: 125 ticks a quarter, 120 a
  // minute; a unit of a second cannot reach 120 and takes 100.
  prep::Timing ordinary = prep::choose_timing({20, 0});
  EXPECT_EQ(ordinary.division, 125);
  EXPECT_EQ(ordinary.tempo, 500000u);
  ordinary = prep::choose_timing({1000, 0});
  EXPECT_EQ(ordinary.division, 3);
  EXPECT_EQ(ordinary.tempo, 600000u);
  // Nine decimals cannot be exact: the nearest tempo, close.
  prep::Timing t = prep::choose_timing({123456789123LL, 9});
  EXPECT_FALSE(t.exact);
  EXPECT_NEAR((double)t.tempo * 5.0 / t.division / 1000.0, 123.456789123, 0.001);
}

// The stream from the status byte: key, velocity, delta bytes.
TEST(Writer, TheFormMidibasReadsForManyLengths) {
  std::mt19937 rng(7);
  // Streams of 0 to 399 pairs are checked, the first never silent or restruck.
  for (int n = 0; n < 400; n++) {
    std::vector<prep::Pair> pairs;
    for (int i = 0; i < n; i++) {
      uint8_t key = (uint8_t)(31 + rng() % 76);
      bool silent = i > 0 && rng() % 4 == 0;
      // A restrike repeats the key of a sounding pair just before it.
      bool again = i > 0 && !silent && pairs.back().velocity != 0 && rng() % 4 == 0;
      pairs.push_back({again ? pairs.back().key : key, (uint8_t)(silent ? 0 : 1 + rng() % 127),
                       (uint8_t)(5 + rng() % 52), again});
    }
    std::string f = prep::write_output(pairs, prep::choose_timing({20, 0}), "midibas-prep channel 1");
    ASSERT_EQ(f.substr(0, 14), std::string("MThd\0\0\0\x06\0\0\0\x01\0\x7D", 14));
    ASSERT_EQ(f.substr(14, 4), "MTrk");
    // The track length is big-endian and must cover everything after the 22-byte prefix.
    uint32_t len = (uint8_t)f[18] << 24 | (uint8_t)f[19] << 16 | (uint8_t)f[20] << 8 | (uint8_t)f[21];
    ASSERT_EQ(len, f.size() - 22);
    size_t status = f.find('\x90', 21);
    ASSERT_NE(status, std::string::npos);
    // Meta events with delta 0 before it, then delta 0 and the status.
    ASSERT_EQ(f.substr(22, 3), std::string("\0\xFF\x03", 3));
    // The track name's length sits at byte 25. The tempo event is delta 0, FF 51 03 and 3 tempo
    // bytes, then delta 0, which puts the status at tempo_at + 8.
    size_t tempo_at = 26 + (uint8_t)f[25];
    ASSERT_EQ(f.substr(tempo_at, 4), std::string("\0\xFF\x51\x03", 4));
    ASSERT_EQ(status, tempo_at + 8) << "n=" << n;
    ASSERT_EQ(f[status - 1], '\0');
    // Then the triples, as midibas reads them, give back the pairs.
    size_t p = status + 1, next = 0;
    for (;;) {
      ASSERT_LE(p + 3, f.size());
      // Under running status each event reads as key, velocity, then the delta before the next
      // event. FF 2F 00 ends the track.
      uint8_t a = f[p], b = f[p + 1], c = f[p + 2];
      p += 3;
      if (a == 0xFF && b == 0x2F && c == 0)
        break;
      ASSERT_LE(a, 127);
      ASSERT_LE(b, 127);
      unsigned w = c;
      // The 0x81 prefix means a two-byte delta, read as 129 plus the next byte.
      if (c == 0x81) {
        ASSERT_LT((uint8_t)f[p], 0x80);
        w = 129 + (uint8_t)f[p++];
      } else {
        ASSERT_LT(c, 0x80);
      }
      // Zero-delta triples must be releases, and they take up no pair.
      if (c == 0) {
        ASSERT_EQ(b, 0) << "only releases carry delta 0";
        continue;
      }
      ASSERT_LT(next, pairs.size());
      EXPECT_EQ(a, pairs[next].key);
      EXPECT_EQ(b, pairs[next].velocity);
      // Units are w/5 + 1 + 4, so deltas of 0 to 4 ticks give the 5-unit minimum.
      EXPECT_EQ(w / 5 + 1 + 4, pairs[next].units);
      next++;
    }
    EXPECT_EQ(next, pairs.size());
    // The walk must consume the whole file.
    EXPECT_EQ(p, f.size());
  }
}

TEST(Names, NotesAsTheTableNamesThem) {
  // Names for keys 31 to 107 must match HANGJEGY, indexed from 31.
  for (int k = 31; k <= 107; k++)
    EXPECT_EQ(prep::note_name(k), HANGJEGY[k - 31]);
  EXPECT_EQ(prep::note_name(60), "C3");
  EXPECT_EQ(prep::note_name(0), "C-2");
  EXPECT_EQ(prep::note_name(127), "G8");
  EXPECT_EQ(std::string(prep::instrument_name(0)), "Acoustic Grand Piano");
  EXPECT_EQ(std::string(prep::instrument_name(127)), "Gunshot");
}

// A time is seconds, or minutes:seconds with exactly two digits below 60, and an optional
// fraction. Negative values, an empty minute or trailing text are refused.
TEST(Options, TimesUnitsAndDefaultNames) {
  double s;
  struct T {
    const char *text;
    bool ok;
    double seconds;
  } times[] = {{"12", true, 12}, {"12.5", true, 12.5}, {"1:05", true, 65}, {"2:03.250", true, 123.25},
               {"1:5", false, 0}, {"1:60", false, 0}, {"-3", false, 0}, {":10", false, 0},
               {"1:2x", false, 0}, {"", false, 0}};
  for (const T &t : times) {
    EXPECT_EQ(prep::parse_time(t.text, &s), t.ok) << t.text;
    if (t.ok) {
      EXPECT_DOUBLE_EQ(s, t.seconds) << t.text;
    }
  }
  prep::Unit u;
  // "20.50" is held as 205 with 1 decimal, so the trailing zero goes. As in play, the unit must
  // lie from 1 to 1000 ms.
  ASSERT_TRUE(prep::parse_unit("20.50", &u));
  EXPECT_EQ(u.mantissa, 205);
  EXPECT_EQ(u.decimals, 1);
  EXPECT_FALSE(prep::parse_unit("0.5", &u));
  EXPECT_FALSE(prep::parse_unit("1000.01", &u));
  // Accepted channel lists come back sorted. A single bad item gets the message that mentions
  // auto; in a list, duplicates, out-of-range items and empty items each get their own message
  // quoting the whole text.
  struct Channels {
    const char *text;
    std::vector<int> channels;  // empty: refused
    const char *why;
  } lists[] = {
      {"4", {4}, ""},
      {"16", {16}, ""},
      {"8,4", {4, 8}, ""},
      {"1,16,10", {1, 10, 16}, ""},
      {"0", {}, "--channel takes a channel from 1 to 16, or auto: 0"},
      {"+4", {}, "--channel takes a channel from 1 to 16, or auto: +4"},
      {"4,4", {}, "--channel 4,4: channel 4 is given twice"},
      {"4,17", {}, "--channel 4,17: 17 is not a channel from 1 to 16"},
      {"4,-8", {}, "--channel 4,-8: -8 is not a channel from 1 to 16"},
      {"auto,4", {}, "--channel auto,4: auto is not a channel from 1 to 16"},
      {"4,", {}, "--channel 4,: an empty item; give channels from 1 to 16 separated by commas"},
      {",4", {}, "--channel ,4: an empty item; give channels from 1 to 16 separated by commas"},
      {"4,,8", {}, "--channel 4,,8: an empty item; give channels from 1 to 16 separated by commas"},
  };
  for (const Channels &c : lists) {
    std::vector<int> got;
    std::string why;
    EXPECT_EQ(prep::parse_channels(c.text, &got, &why), !c.channels.empty()) << c.text;
    if (!c.channels.empty())
      EXPECT_EQ(got, c.channels) << c.text;
    else
      EXPECT_EQ(why, c.why) << c.text;
  }
  // One channel reads singular, several plural with commas.
  EXPECT_EQ(prep::channel_words({3}), "channel 3");
  EXPECT_EQ(prep::channel_words({3, 12}), "channels 3,12");
  // Both separators strip the directory, and the last extension is replaced by ".tvc.mid". A dot
  // that begins the name is not treated as an extension.
  EXPECT_EQ(prep::default_output("music/song.mid"), "song.tvc.mid");
  EXPECT_EQ(prep::default_output("C:\\x\\Song.v2.MID"), "Song.v2.tvc.mid");
  EXPECT_EQ(prep::default_output("noext"), "noext.tvc.mid");
  EXPECT_EQ(prep::default_output(".hidden"), ".hidden.tvc.mid");
}

}  // namespace
