// The line: one channel's melody as a sequence of notes that never
// overlap. At one tick only the highest starting note counts; a lower note
// that starts while the current one sounds is left out; a note at or above
// it cuts the current one and takes over.
#ifndef MIDIBAS_PREP_LINE_H
#define MIDIBAS_PREP_LINE_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "notes.h"

namespace prep {

struct LineNote {
  double start;  // seconds
  double end;    // seconds, cut at the next line note when it takes over
  int key;
  int velocity;
  uint32_t source = 0;  // its index among the notes the line was built from
  bool folded = false;  // moved by octaves into the table
};

struct Line {
  std::vector<LineNote> notes;
  size_t left_out = 0;  // notes of the window under higher ones
};

// The time window of the notes that may start a line note: from <= start
// < to, in the file's seconds.
struct Window {
  double from = 0.0;
  double to = 1e300;
};

// Builds the line from [first, last): one channel's notes in pair_notes'
// order.
Line extract_line(const Note *first, const Note *last, const Window &window);

// The line of notes taken from several channels in turn, each channel's
// run of notes in pair_notes' order, the runs one after another: each
// run's line as extract_line makes it, a note still sounding when the next
// run's line starts cut there.
Line extract_runs_line(const Note *first, const Note *last, const Window &window);

}  // namespace prep

#endif
