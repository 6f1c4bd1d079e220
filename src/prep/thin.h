// Kept in time. A pair lasts at least 5 units, so a line denser than that
// starts notes late; the plan makes the lateness up in the gaps that
// follow. Where it cannot, the line is thinned: the notes that matter
// least (the shortest, a note repeating the one before it, the inner notes
// of a fast run) are left out, so that no kept note starts more than a set
// lateness after its time and the line ends no later than that after its
// last note ends. A line that never falls that far behind is left as it
// is.
#ifndef MIDIBAS_PREP_THIN_H
#define MIDIBAS_PREP_THIN_H

#include <stdint.h>

#include <vector>

#include "line.h"

namespace prep {

// The lateness a line may carry, in units of `unit_ms` milliseconds on the
// target: 0.25 s, or half a unit for units longer than half a second.
double late_limit(double unit_ms);

// Thins `notes` (the line as make_plan takes it, planned on units of
// `unit` seconds of the file) so that it keeps within `late` units. A note
// left out gives its time to the kept note before it when no rest of 5
// units or more lies between them. Returns the sources of the notes left
// out, in order.
std::vector<uint32_t> keep_in_time(std::vector<LineNote> &notes, double unit, double late);

}  // namespace prep

#endif
