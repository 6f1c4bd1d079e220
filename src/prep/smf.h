// The standard MIDI file reader: bytes in, the events this program uses out
// (notes, program changes, tempo changes, track and instrument names, the
// ticks of lyrics), each with its
// absolute tick. Damage is read past as far as the data allows and noted
// by kind.
#ifndef MIDIBAS_PREP_SMF_H
#define MIDIBAS_PREP_SMF_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace prep {

// Kinds of damage, one bit each.
enum Damage : unsigned {
  DAMAGE_TRACK_PAST_END = 1,     // a chunk's length runs past the file's end
  DAMAGE_NO_END_OF_TRACK = 2,    // a track stops without FF 2F 00
  DAMAGE_LONG_VLQ = 4,           // a number of more than four bytes
  DAMAGE_NO_RUNNING_STATUS = 8,  // a data byte where no status is in force
};

// One channel event: Note On (0x90), Note Off (0x80) or Program Change
// (0xC0), with the channel in `channel` (0 to 15).
struct ChannelEvent {
  uint64_t tick;
  uint16_t track;
  uint8_t kind;     // 0x80, 0x90 or 0xC0
  uint8_t channel;
  uint8_t data1;    // key, or program
  uint8_t data2;    // velocity
};

struct TempoChange {
  uint64_t tick;
  uint32_t usec_per_quarter;
};

struct Song {
  unsigned format = 0;
  uint16_t division = 0;         // ticks per quarter, or SMPTE (top bit set)
  std::vector<ChannelEvent> events;   // track by track, each in order
  std::vector<TempoChange> tempos;    // in file order
  std::vector<std::string> track_names;  // one per track read ("" if none)
  std::vector<std::string> track_instruments;  // each track's first
                                               // instrument name, or ""
  std::vector<uint64_t> lyrics;  // the tick of every lyric (FF 05), in
                                 // file order
  std::vector<uint64_t> texts;   // the tick of every text event (FF 01)
                                 // not empty nor starting with '@', in
                                 // file order: a karaoke file's words,
                                 // elsewhere titles, directions, chords
  bool karaoke = false;          // a text event starts with '@' (the
                                 // header of a karaoke file)
  std::vector<uint64_t> track_ends;      // each track's last tick
  unsigned damage = 0;           // Damage bits
};

struct ReadResult {
  bool ok = false;
  std::string error;  // why the bytes are not a usable MIDI file
  Song song;
};

// Reads a standard MIDI file, bare or in a RIFF RMID wrapper. Format 2
// tracks are laid one after another on one time line.
ReadResult read_smf(const uint8_t *data, size_t size);

// Words for each kind of damage set in `damage`, in bit order.
std::vector<std::string> damage_words(unsigned damage);

}  // namespace prep

#endif
