// The time plan: the line's notes as the pairs the target plays, each
// lasting 5 to 56 units (duration I = units - 4, 1 to 52).
#ifndef MIDIBAS_PREP_PLAN_H
#define MIDIBAS_PREP_PLAN_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "line.h"

namespace prep {

enum : int { PAIR_MIN = 5, PAIR_MAX = 56 };

struct Pair {
  uint8_t key;       // 31 to 106; for a silent pair, the key it follows
  uint8_t velocity;  // 0: a silent pair
  uint8_t units;     // 5 to 56
  bool restrike;     // the same note struck again
};

// The most pairs one output carries (3 to 4 MB of stream), far past what
// midibas reads; a plan that needs more is refused as a whole.
enum : size_t { MAX_PAIRS = 1000000 };

struct Plan {
  bool too_long = false;  // more than MAX_PAIRS pairs would be needed
  std::vector<Pair> pairs;
  size_t struck_again = 0;
  long long units = 0;   // the whole tune on the target
};

// The target's clock: a time of the file in units from the tune's start.
struct Clock {
  double origin;  // the first note's start, seconds
  double unit;    // seconds of the file a unit lasts
  double at(double seconds) const { return (seconds - origin) / unit; }
};

// One note's place on the target's clock S (units): the units it sounds
// and the units of silence after it (0 or at least 5). `end` and `next`
// (the next note's start; nullptr for the last note) are on the clock.
struct Step {
  long long note;
  long long rest;
};
Step plan_step(long long s, double end, const double *next);

// Plans the notes (seconds, ordered, not overlapping) on the target's clock
// of `unit` seconds, the tune starting at the first note. Note by note,
// with S the clock: the note lasts max(5, round(end - S)) units, where its
// end is the next start when the rest after it would come out under 5
// units; the rest lasts round(next start - S) units when that is 5 or more.
// Each is split into pairs of 5 to 56 units.
Plan make_plan(const std::vector<LineNote> &notes, double unit);

}  // namespace prep

#endif
