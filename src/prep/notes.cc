#include "notes.h"

#include <algorithm>

namespace prep {

std::vector<Note> pair_notes(const Song &song, const TempoMap &tempo) {
  std::vector<Note> notes;
  std::vector<uint64_t> end_ticks;
  size_t ons = 0;
  for (const ChannelEvent &e : song.events)
    ons += e.kind == 0x90;
  notes.reserve(ons);
  end_ticks.reserve(ons);

  // open[channel][key]: the index of the sounding note, or -1.
  std::vector<long> open(16 * 128, -1);
  auto close_track = [&](uint16_t track) {
    for (long &o : open) {
      if (o >= 0)
        end_ticks[(size_t)o] = song.track_ends[track];
      o = -1;
    }
  };
  uint16_t track = 0;
  for (const ChannelEvent &e : song.events) {
    if (e.track != track) {
      close_track(track);
      track = e.track;
    }
    if (e.kind == 0xC0)
      continue;
    long &o = open[(size_t)e.channel * 128 + e.data1];
    if (o >= 0) {
      end_ticks[(size_t)o] = e.tick;
      o = -1;
    }
    if (e.kind == 0x90) {
      o = (long)notes.size();
      notes.push_back({e.tick, 0.0, 0.0, e.track, e.channel, e.data1, e.data2});
      end_ticks.push_back(e.tick);
    }
  }
  if (!song.events.empty())
    close_track(track);

  for (size_t i = 0; i < notes.size(); i++) {
    notes[i].start = tempo.seconds(notes[i].tick);
    notes[i].end = tempo.seconds(end_ticks[i]);
  }
  std::stable_sort(notes.begin(), notes.end(), [](const Note &a, const Note &b) {
    if (a.channel != b.channel)
      return a.channel < b.channel;
    if (a.tick != b.tick)
      return a.tick < b.tick;
    return a.key > b.key;
  });
  return notes;
}

}  // namespace prep
