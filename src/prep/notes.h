// Notes from the reader's events: each Note On paired with the Note Off
// (or Note On of velocity 0) that ends it.
#ifndef MIDIBAS_PREP_NOTES_H
#define MIDIBAS_PREP_NOTES_H

#include <stdint.h>

#include <vector>

#include "smf.h"
#include "tempo.h"

namespace prep {

struct Note {
  uint64_t tick;   // start
  double start;    // seconds
  double end;      // seconds
  uint16_t track;
  uint8_t channel; // 0 to 15
  uint8_t key;
  uint8_t velocity;
};

// The song's notes, ordered by channel, then start tick, then key from the
// highest down. A Note On on a key that still sounds on its channel ends
// the earlier note there (and a release of that key at the same tick right
// after it is the earlier note's, not the new one's); a note still
// sounding at its track's end ends there.
std::vector<Note> pair_notes(const Song &song, const TempoMap &tempo);

// The notes of several channels (1 to 16, ascending, each once) read as
// one: every event of theirs paired as if it were on the first of them,
// which the notes carry; the other channels' events are passed over.
std::vector<Note> pair_notes_as_one(const Song &song, const TempoMap &tempo,
                                    const std::vector<int> &channels);

// The notes of one channel (1 to 16) inside pair_notes' order.
struct Span {
  const Note *first = nullptr;
  const Note *last = nullptr;
};
Span channel_notes(const std::vector<Note> &notes, int channel);

}  // namespace prep

#endif
