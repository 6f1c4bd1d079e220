// The score: each pair of the tune as its three parts, with the sample at
// which each part starts and ends. Every boundary is round(t * rate) of the
// running time t, so nothing drifts however long the tune.
#ifndef MIDIBAS_PLAY_SCORE_H
#define MIDIBAS_PLAY_SCORE_H

#include <stdint.h>

#include <string>
#include <vector>

#include "listing.h"

namespace play {

// The duration unit in milliseconds as an exact fraction.
struct Unit {
  uint64_t num;  // milliseconds = num / den
  uint64_t den;
};

// The unit from its decimal text (digits, an optional point and up to nine
// decimals, as the --unit option takes it); false for any other text.
bool unit_from_text(const std::string &text, Unit *out);

// One pair as it sounds: 2 units at volume 4 from start to soft_end, 2 at
// volume 6 to medium_end, then its duration at volume 8 to end.
struct Note {
  int pitch;
  uint64_t start, soft_end, medium_end, end;
};

struct Score {
  std::vector<Note> notes;
  uint64_t samples = 0;  // the whole length
};

Score make_score(const std::vector<Pair> &pairs, Unit unit, long rate);

}  // namespace play

#endif
