#include "notes.h"

#include <algorithm>
#include <utility>

namespace prep {

namespace {

bool before(const Note &a, const Note &b) {
  if (a.tick != b.tick)
    return a.tick < b.tick;
  return a.key > b.key;
}

// Orders a channel's notes by tick and key, keeping the order of equals.
// The notes of one track come in tick order, and then only the notes of
// each tick need ordering: a chord written from its lowest note up.
void order_channel(std::vector<Note>::iterator first, std::vector<Note>::iterator last) {
  if (std::is_sorted(first, last, before))
    return;
  if (!std::is_sorted(first, last, [](const Note &a, const Note &b) { return a.tick < b.tick; })) {
    std::stable_sort(first, last, before);
    return;
  }
  const long FEW = 16;  // a larger chord is sorted, not shifted note by note
  for (auto a = first; a != last;) {
    auto b = a + 1;
    while (b != last && b->tick == a->tick)
      b++;
    if (b - a > FEW) {
      std::stable_sort(a, b, before);
    } else {
      for (auto i = a + 1; i < b; i++)
        for (auto j = i; j != a && before(*j, *(j - 1)); j--)
          std::swap(*j, *(j - 1));
    }
    a = b;
  }
}

// Pairs the events of the channels that `as` maps (as[c] the channel,
// 0 to 15, that channel c's events count on; -1 to pass them over). Each
// channel's notes go to their own part of the result, in the order they
// come; then each part is ordered by tick and key (one track per channel
// is the common case, and then nothing needs sorting).
std::vector<Note> pair(const Song &song, const TempoMap &tempo, const int8_t as[16]) {
  size_t start[17] = {};
  for (const ChannelEvent &e : song.events)
    if (e.kind == 0x90 && as[e.channel] >= 0)
      start[as[e.channel] + 1]++;
  for (int c = 0; c < 16; c++)
    start[c + 1] += start[c];
  std::vector<Note> notes(start[16]);
  std::vector<uint64_t> end_ticks(start[16]);
  size_t fill[16];
  for (int c = 0; c < 16; c++)
    fill[c] = start[c];

  // open[channel][key]: the index of the sounding note, or -1.
  std::vector<long> open(16 * 128, -1);
  // struck[channel][key]: the sounding note there replaced another at its
  // start.
  std::vector<uint8_t> struck(16 * 128, 0);
  auto close_track = [&](uint16_t track) {
    for (long &o : open) {
      if (o >= 0)
        end_ticks[(size_t)o] = song.track_ends[track];
      o = -1;
    }
    struck.assign(struck.size(), 0);
  };
  uint16_t track = 0;
  for (const ChannelEvent &e : song.events) {
    if (e.track != track) {
      close_track(track);
      track = e.track;
    }
    if (e.kind == 0xC0 || as[e.channel] < 0)
      continue;
    const uint8_t channel = (uint8_t)as[e.channel];
    size_t slot = (size_t)channel * 128 + e.data1;
    long &o = open[slot];
    if (e.kind == 0x80 && o >= 0 && struck[slot] && notes[(size_t)o].tick == e.tick) {
      // The release of the note this one replaced, written after the new
      // note at the same tick: the new note goes on sounding.
      struck[slot] = 0;
      continue;
    }
    struck[slot] = 0;
    if (o >= 0) {
      end_ticks[(size_t)o] = e.tick;
      o = -1;
      struck[slot] = e.kind == 0x90;
    }
    if (e.kind == 0x90) {
      o = (long)fill[channel]++;
      notes[(size_t)o] = {e.tick, 0.0, 0.0, e.track, channel, e.data1, e.data2};
      end_ticks[(size_t)o] = e.tick;
    }
  }
  if (!song.events.empty())
    close_track(track);

  // Each track's ticks come in order: the tempo map is walked, not
  // searched.
  size_t hint_start = 0, hint_end = 0;
  for (size_t i = 0; i < notes.size(); i++) {
    notes[i].start = tempo.seconds(notes[i].tick, &hint_start);
    notes[i].end = tempo.seconds(end_ticks[i], &hint_end);
  }
  for (int c = 0; c < 16; c++)
    order_channel(notes.begin() + (long)start[c], notes.begin() + (long)start[c + 1]);
  return notes;
}

}  // namespace

std::vector<Note> pair_notes(const Song &song, const TempoMap &tempo) {
  int8_t as[16];
  for (int c = 0; c < 16; c++)
    as[c] = (int8_t)c;
  return pair(song, tempo, as);
}

std::vector<Note> pair_notes_as_one(const Song &song, const TempoMap &tempo,
                                    const std::vector<int> &channels) {
  int8_t as[16];
  for (int c = 0; c < 16; c++)
    as[c] = -1;
  for (int c : channels)
    as[c - 1] = (int8_t)(channels.front() - 1);
  return pair(song, tempo, as);
}

Span channel_notes(const std::vector<Note> &notes, int channel) {
  const Note *all = notes.data(), *end = notes.data() + notes.size();
  Span s;
  s.first = std::lower_bound(all, end, channel - 1, [](const Note &n, int c) { return n.channel < c; });
  s.last = std::upper_bound(s.first, end, channel - 1, [](int c, const Note &n) { return c < n.channel; });
  return s;
}

}  // namespace prep
