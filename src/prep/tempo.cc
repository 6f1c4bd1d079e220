/*
 * Maps ticks to seconds by segments of constant seconds per tick, built once in tick order, each
 * starting where the one before ends; both lookups find the tick's segment and interpolate, the
 * hinted one first trying the last segment found and the next.
 */
#include "tempo.h"

#include <algorithm>

namespace prep {

TempoMap::TempoMap(uint16_t division, std::vector<TempoChange> changes) {
  if (division & 0x8000) {
    // SMPTE: the high byte is minus the frames per second (29 means 29.97), the low byte is ticks
    // per frame; 25 fps at 40 ticks gives 1 ms a tick.
    int fps = -(int8_t)(division >> 8);
    double frames = fps == 29 ? 30000.0 / 1001.0 : (double)fps;
    segments_.push_back({0, 0.0, 1.0 / (frames * (double)(division & 0xFF))});
    return;
  }
  std::stable_sort(changes.begin(), changes.end(),
                   [](const TempoChange &a, const TempoChange &b) { return a.tick < b.tick; });
  double quarter = (double)division;
  // Before any change, 500000 µs a quarter; at division 480 a tick is about 1.04 ms.
  segments_.push_back({0, 0.0, 500000.0 / (quarter * 1e6)});
  for (const TempoChange &c : changes) {
    uint32_t usec = c.usec_per_quarter == 0 ? 1 : c.usec_per_quarter;
    Segment &last = segments_.back();
    double per_tick = (double)usec / (quarter * 1e6);
    if (c.tick == last.tick) {
      last.per_tick = per_tick;  // the later change at one tick wins
      continue;
    }
    // At division 480, a change at tick 960 under the default starts at 1.0 s.
    double start = last.start + (double)(c.tick - last.tick) * last.per_tick;
    segments_.push_back({c.tick, start, per_tick});
  }
}

double TempoMap::seconds(uint64_t tick) const {
  auto it = std::upper_bound(segments_.begin(), segments_.end(), tick,
                             [](uint64_t t, const Segment &s) { return t < s.tick; });
  // The first segment starts at tick 0, so it - 1 is always valid.
  const Segment &s = *(it - 1);
  return s.start + (double)(tick - s.tick) * s.per_tick;
}

}  // namespace prep

namespace prep {

double TempoMap::seconds(uint64_t tick, size_t *hint) const {
  // The segment of the last tick, or the one after it; else a search.
  auto holds = [&](size_t i) {
    return segments_[i].tick <= tick && (i + 1 == segments_.size() || tick < segments_[i + 1].tick);
  };
  size_t i = *hint < segments_.size() ? *hint : 0;
  if (!holds(i)) {
    if (i + 1 < segments_.size() && holds(i + 1)) {
      i++;
    } else {
      auto it = std::upper_bound(segments_.begin(), segments_.end(), tick,
                                 [](uint64_t t, const Segment &s) { return t < s.tick; });
      i = (size_t)(it - segments_.begin()) - 1;
    }
  }
  *hint = i;
  const Segment &s = segments_[i];
  return s.start + (double)(tick - s.tick) * s.per_tick;
}

}  // namespace prep
