// Pitch: the line's shift, and the fold of what still lies outside the
// notes the table plays (MIDI 31 to 106).
#ifndef MIDIBAS_PREP_PITCH_H
#define MIDIBAS_PREP_PITCH_H

#include <stddef.h>

#include <vector>

#include "line.h"

namespace prep {

enum : int { LOWEST_KEY = 31, HIGHEST_KEY = 106 };

// The multiple of 12 from -48 to 48 that puts the most notes inside the
// table; ties go to the smaller shift in size, then to the upward one.
int auto_shift(const std::vector<LineNote> &notes);

struct PitchResult {
  size_t folded = 0;   // notes moved by octaves into the table
  size_t dropped = 0;  // notes left out of the table (no fold)
};

// Shifts every note, then folds the ones outside the table by whole
// octaves into it, or drops them when `fold` is false.
PitchResult apply_pitch(std::vector<LineNote> &notes, int shift, bool fold);

}  // namespace prep

#endif
