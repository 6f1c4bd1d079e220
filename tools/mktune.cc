// mktune: writes the MIDI files midibas is shown and measured with.
//
//   mktune overview FILE       the 64-byte worked example of midibas(1)
//   mktune ode FILE            "Ode to Joy" (Beethoven), twice, the second
//                              time an octave higher: a few hundred events
//   mktune twinkle FILE        "Twinkle, Twinkle, Little Star", a standard
//                              MIDI file of the usual kind (see below)
//   mktune bench-search FILE   60001 bytes with no Note On status after the
//                              header: the longest search
//   mktune bench-convert FILE  60001 bytes, the status at position 21 and
//                              about 20000 note events after it
//
// overview and ode are standard MIDI files (format 0, one track) whose
// notes are a running-status Note On stream on channel 1, each note
// followed by its release, with one-byte delta times: the stream midibas
// reads. twinkle is a file as people download them, which midibas-prep
// turns into that stream.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

static void put32(std::string &s, unsigned v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    s += (char)((v >> shift) & 0xFF);
}

// A file of one track: the header chunk, the track chunk's header, then the
// track's bytes.
static std::string midifile(const std::string &track, int ticks) {
  std::string s("MThd\0\0\0\x06\0\0\0\x01\0", 13);  // format 0, 1 track
  s += (char)ticks;                                      // ticks a quarter note
  s += "MTrk";
  put32(s, (unsigned)track.size());
  return s + track;
}

static std::string overview() {
  std::string t("\x00\xFF\x51\x03\x07\xA1\x20"      // tempo: 500000 us a quarter
                "\x00\xFF\x58\x04\x04\x02\x18\x08"  // time signature 4/4
                "\x00\x90"                          // Note On, channel 1
                "\x3C\x40\x30" "\x3C\x00\x10" "\x7F\x40\x20" "\x40\x40\x00"
                "\x43\x40\x81\x20" "\x40\x00\x0C" "\x43\x00\x00"
                "\xFF\x2F\x00",                     // End of Track
                42);
  return midifile(t, 96);
}

static std::string ode() {
  // Note numbers and lengths in eighths (E4 = 64).
  static const int theme[][2] = {
      {64, 2}, {64, 2}, {65, 2}, {67, 2}, {67, 2}, {65, 2}, {64, 2}, {62, 2},
      {60, 2}, {60, 2}, {62, 2}, {64, 2}, {64, 3}, {62, 1}, {62, 4},
      {64, 2}, {64, 2}, {65, 2}, {67, 2}, {67, 2}, {65, 2}, {64, 2}, {62, 2},
      {60, 2}, {60, 2}, {62, 2}, {64, 2}, {62, 3}, {60, 1}, {60, 4},
      {62, 2}, {62, 2}, {64, 2}, {60, 2}, {62, 2}, {64, 1}, {65, 1}, {64, 2}, {60, 2},
      {62, 2}, {64, 1}, {65, 1}, {64, 2}, {62, 2}, {60, 2}, {62, 2}, {55, 4},
      {64, 2}, {64, 2}, {65, 2}, {67, 2}, {67, 2}, {65, 2}, {64, 2}, {62, 2},
      {60, 2}, {60, 2}, {62, 2}, {64, 2}, {62, 3}, {60, 1}, {60, 4},
  };
  std::string t("\x00\xFF\x51\x03\x07\xA1\x20" "\x00\x90", 9);
  for (int octave = 0; octave < 2; octave++) {
    for (const auto &n : theme) {
      // Every delta stays below 128, a one-byte delta time.
      int eighth = 24, length = n[1] * eighth;
      t += (char)(n[0] + 12 * octave);
      t += (char)100;
      t += (char)(length - 6);  // sounding time, then a short gap
      t += (char)(n[0] + 12 * octave);
      t += (char)0;
      t += (char)6;
    }
  }
  t += std::string("\xFF\x2F\x00", 3);
  return midifile(t, 48);
}

// A track as timed events: each event's bytes at its tick, written with
// variable-length delta times in the order of their ticks (events of one
// tick keep the order they were added in).
struct Track {
  struct Event {
    long tick;
    std::string bytes;
  };
  std::vector<Event> events;

  void add(long tick, const std::string &bytes) { events.push_back({tick, bytes}); }
  void meta(long tick, int type, const std::string &data) {
    add(tick, std::string{'\xFF', (char)type, (char)data.size()} + data);
  }
  void note(long tick, long length, int channel, int key, int velocity) {
    add(tick, std::string{(char)(0x90 | channel), (char)key, (char)velocity});
    add(tick + length, std::string{(char)(0x80 | channel), (char)key, (char)64});
  }

  std::string chunk() {
    std::stable_sort(events.begin(), events.end(),
                     [](const Event &a, const Event &b) { return a.tick < b.tick; });
    std::string t;
    long at = 0;
    for (const Event &e : events) {
      unsigned long d = (unsigned long)(e.tick - at);
      std::string vlq(1, (char)(d & 0x7F));
      while ((d >>= 7) != 0)
        vlq.insert(vlq.begin(), (char)(0x80 | (d & 0x7F)));
      t += vlq + e.bytes;
      at = e.tick;
    }
    t += std::string("\x00\xFF\x2F\x00", 4);
    std::string s("MTrk");
    put32(s, (unsigned)t.size());
    return s + t;
  }
};

static std::string tempo(unsigned us) {
  return std::string{(char)(us >> 16), (char)(us >> 8 & 0xFF), (char)(us & 0xFF)};
}

// "Twinkle, Twinkle, Little Star" (the French air "Ah! vous dirai-je,
// maman", 18th century), played twice: a format 1 file of 480 ticks a
// quarter with a tempo track (100 beats a minute, 120 the second time, a
// slowing at the very end), the melody on channel 1 (flute), chords on
// channel 2 (piano) and drums on channel 10; Note Off events and deltas of
// one to three bytes, as sequencers write them.
static std::string twinkle() {
  const long Q = 480, BAR = 4 * Q;
  // Each phrase: six quarters and a half note; then its chords, two a bar.
  static const int phrase[3][7] = {
      {60, 60, 67, 67, 69, 69, 67}, {65, 65, 64, 64, 62, 62, 60}, {67, 67, 65, 65, 64, 64, 62}};
  static const int order[6] = {0, 1, 2, 2, 0, 1};
  static const int chords[3][4][3] = {
      {{48, 52, 55}, {48, 52, 55}, {53, 57, 60}, {48, 52, 55}},
      {{53, 57, 60}, {48, 52, 55}, {55, 59, 62}, {48, 52, 55}},
      {{48, 52, 55}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}}};
  Track conductor, melody, piano, drums;
  conductor.meta(0, 0x03, "Twinkle, Twinkle, Little Star");
  conductor.add(0, std::string("\xFF\x58\x04\x04\x02\x18\x08", 7));  // 4/4
  conductor.meta(0, 0x51, tempo(600000));                                // 100 a minute
  melody.meta(0, 0x03, "Melody");
  melody.add(0, "\xC0\x49");  // flute
  piano.meta(0, 0x03, "Chords");
  piano.add(0, "\xC1\x00");  // acoustic grand piano
  drums.meta(0, 0x03, "Drums");
  long t = 0;
  for (int round = 0; round < 2; round++) {
    if (round == 1)
      conductor.meta(t, 0x51, tempo(500000));  // 120 a minute
    for (int p : order) {
      for (int i = 0; i < 7; i++) {
        long length = i == 6 ? 2 * Q : Q;
        melody.note(t + i * Q, length * 9 / 10, 0, phrase[p][i], 96);
      }
      for (int c = 0; c < 4; c++)
        for (int key : chords[p][c])
          piano.note(t + c * 2 * Q, 2 * Q - 40, 1, key, 64);
      for (long beat = 0; beat < 8; beat++) {
        long at = t + beat * Q;
        drums.note(at, Q / 4, 9, beat % 2 == 0 ? 36 : 38, 90);  // bass drum, snare
        drums.note(at, Q / 4, 9, 42, 60);                       // closed hi-hat
        drums.note(at + Q / 2, Q / 4, 9, 42, 50);
      }
      t += 2 * BAR;
    }
  }
  conductor.meta(t - BAR, 0x51, tempo(750000));  // slowing down for the last bar
  std::string s("MThd\0\0\0\x06\0\x01\0\x04\x01\xE0", 14);  // format 1, 4 tracks, 480
  return s + conductor.chunk() + melody.chunk() + piano.chunk() + drums.chunk();
}

static std::string bench(bool convert) {
  std::string s(60001, '\0');
  memcpy(&s[0], "MThd", 4);
  for (size_t i = 21; i < s.size(); i++)
    s[i] = (char)(0x20 + i % 0x50);  // never 0x90
  if (convert) {
    s[21] = (char)0x90;
    for (size_t i = 22, k = 0; i + 2 < s.size(); i += 3, k++) {
      s[i] = (char)(31 + k % 76);
      s[i + 1] = (char)(k % 2 ? 0 : 100);
      s[i + 2] = (char)(1 + k % 120);
    }
  }
  return s;
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: mktune overview|ode|twinkle|bench-search|bench-convert FILE\n");
    return 2;
  }
  std::string what = argv[1], data;
  if (what == "overview")
    data = overview();
  else if (what == "ode")
    data = ode();
  else if (what == "twinkle")
    data = twinkle();
  else if (what == "bench-search")
    data = bench(false);
  else if (what == "bench-convert")
    data = bench(true);
  else {
    fprintf(stderr, "mktune: unknown file kind '%s'\n", argv[1]);
    return 2;
  }
  FILE *f = fopen(argv[2], "wb");
  if (f == nullptr || fwrite(data.data(), 1, data.size(), f) != data.size() || fclose(f) != 0) {
    perror(argv[2]);
    return 1;
  }
  return 0;
}
