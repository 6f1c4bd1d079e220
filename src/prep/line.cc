/*
 * Turns ordered notes into a melody line of non-overlapping notes that start inside a time window.
 * extract_line keeps at most one note per tick. extract_runs_line applies it to each run of
 * consecutive same-channel notes, joins the runs' lines, and offsets each source index so it
 * counts from the whole range's start.
 */
#include "line.h"

namespace prep {

Line extract_line(const Note *first, const Note *last, const Window &window) {
  Line line;
  line.notes.reserve((size_t)(last - first));
  bool have_tick = false;
  uint64_t tick = 0;
  for (const Note *n = first; n != last; n++) {
    if (n->start < window.from || n->start >= window.to)
      continue;
    // Notes at one tick come highest first: the rest of them are chord
    // notes under it.
    if (have_tick && n->tick == tick) {
      line.left_out++;
      continue;
    }
    have_tick = true;
    tick = n->tick;
    if (!line.notes.empty()) {
      LineNote &cur = line.notes.back();
      bool sounding = n->start < cur.end;
      // A lower note starting while the current one sounds is left out, while an equal or higher
      // one cuts the current note at its own start: with 60 sounding until 2.0 s, a 64 at 1.5 s
      // ends it at 1.5 s.
      if (sounding && n->key < cur.key) {
        line.left_out++;
        continue;
      }
      if (sounding)
        cur.end = n->start;
    }
    line.notes.push_back({n->start, n->end, n->key, n->velocity, (uint32_t)(n - first), false});
  }
  return line;
}

Line extract_runs_line(const Note *first, const Note *last, const Window &window) {
  Line line;
  line.notes.reserve((size_t)(last - first));
  for (const Note *run = first; run != last;) {
    const Note *end = run;
    while (end != last && end->channel == run->channel)
      end++;
    Line part = extract_line(run, end, window);
    line.left_out += part.left_out;
    // The previous run's last note stops where this run's line begins, so joined runs never
    // overlap.
    if (!part.notes.empty() && !line.notes.empty() && line.notes.back().end > part.notes[0].start)
      line.notes.back().end = part.notes[0].start;
    for (LineNote &n : part.notes) {
      // extract_line numbered its sources from the run's start; adding the run's offset makes them
      // count from first.
      n.source += (uint32_t)(run - first);
      line.notes.push_back(n);
    }
    run = end;
  }
  return line;
}

}  // namespace prep
