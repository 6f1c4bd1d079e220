// The tempo map: ticks to seconds, over every track's tempo changes, or in
// real time for SMPTE divisions.
#ifndef MIDIBAS_PREP_TEMPO_H
#define MIDIBAS_PREP_TEMPO_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "smf.h"

namespace prep {

class TempoMap {
public:
  TempoMap(uint16_t division, std::vector<TempoChange> changes);

  // Seconds from tick 0 to `tick`.
  double seconds(uint64_t tick) const;

  // The same for ticks that mostly come in order: `hint` remembers where
  // the last one was found (start it at 0).
  double seconds(uint64_t tick, size_t *hint) const;

private:
  struct Segment {
    uint64_t tick;        // where the segment starts
    double start;         // seconds at its start
    double per_tick;      // seconds per tick inside it
  };
  std::vector<Segment> segments_;
};

}  // namespace prep

#endif
