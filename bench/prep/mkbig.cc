// mkbig: writes the benchmark's large MIDI file: format 1, a conductor
// track with a tempo map and 16 tracks, one per channel (10 the drums),
// with chords, overlaps, VLQ deltas, running status on every other track,
// Note Off and Note On of velocity 0, controllers and pitch bends.
//
//   mkbig FILE [MIN_BYTES]   (default 1.5 MB)
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string vlq(uint32_t v) {
  std::string s(1, (char)(v & 0x7F));
  while (v >>= 7)
    s.insert(s.begin(), (char)(0x80 | (v & 0x7F)));
  return s;
}

std::string be(uint32_t v, int n) {
  std::string s;
  for (int i = n - 1; i >= 0; i--)
    s += (char)(v >> (8 * i));
  return s;
}

struct Rng {
  uint32_t s;
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  int below(int n) { return (int)(next() % (uint32_t)n); }
};

// One channel's track: `bars` bars of 4 quarters at 480 ticks.
std::string channel_track(int ch, int bars, Rng &r) {
  struct Ev {
    uint32_t tick;
    int order;
    std::string bytes;  // status and data
  };
  std::vector<Ev> ev;
  bool vel0 = ch % 3 == 0;
  auto note = [&](uint32_t at, uint32_t len, int key, int vel) {
    ev.push_back({at, 1, std::string{(char)(0x90 | ch), (char)key, (char)vel}});
    if (vel0)
      ev.push_back({at + len, 0, std::string{(char)(0x90 | ch), (char)key, 0}});
    else
      ev.push_back({at + len, 0, std::string{(char)(0x80 | ch), (char)key, 64}});
  };
  ev.push_back({0, 0, std::string{(char)(0xC0 | ch), (char)(ch * 8)}});
  for (int b = 0; b < bars; b++) {
    uint32_t bar = (uint32_t)b * 1920;
    if (ch == 9) {
      for (int k = 0; k < 16; k++)
        note(bar + (uint32_t)k * 120, 30, k % 4 == 0 ? 36 : 42, 90);
      continue;
    }
    if (ch % 4 == 1) {  // chords on each beat
      for (int k = 0; k < 4; k++)
        for (int i : {0, 4, 7, 11})
          note(bar + (uint32_t)k * 480, 470, 48 + ch + i, 70);
    } else {  // a line of eighths and sixteenths, legato overlaps
      uint32_t t = 0;
      int key = 60 + ch;
      while (t < 1920) {
        uint32_t d = r.below(3) == 0 ? 120 : 240;
        key += r.below(7) - 3;
        key = key < 40 ? 40 : key > 90 ? 90 : key;
        note(bar + t, d + (uint32_t)r.below(40), key, 60 + r.below(60));
        t += d;
      }
    }
    ev.push_back({bar + 960, 0, std::string{(char)(0xB0 | ch), 11, (char)r.below(128)}});
    ev.push_back({bar + 480, 0, std::string{(char)(0xE0 | ch), 0, (char)(60 + r.below(8))}});
  }
  std::stable_sort(ev.begin(), ev.end(), [](const Ev &a, const Ev &b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  std::string t = std::string("\0\xFF\x03", 3) + (char)7 + "Track" + (char)('A' + ch) + " ";
  uint32_t now = 0;
  int running = -1;
  bool use_running = ch % 2 == 0;
  for (const Ev &e : ev) {
    t += vlq(e.tick - now);
    now = e.tick;
    int status = (uint8_t)e.bytes[0];
    if (use_running && status == running)
      t += e.bytes.substr(1);
    else
      t += e.bytes;
    running = status;
  }
  t += std::string("\0\xFF\x2F\0", 4);
  return "MTrk" + be((uint32_t)t.size(), 4) + t;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: mkbig FILE [MIN_BYTES]\n");
    return 2;
  }
  long min_bytes = argc > 2 ? atol(argv[2]) : 1500000;
  // About 1.3 KB of track bytes per bar over the 16 channels.
  int bars = (int)(min_bytes / 1100) + 1;
  Rng r{2463534242u};
  std::string conductor;
  for (int b = 0; b < bars; b += 8)
    conductor += vlq(b == 0 ? 0 : 8 * 1920) + std::string("\xFF\x51\x03", 3) + be(400000 + (uint32_t)r.below(200000), 3);
  conductor += std::string("\0\xFF\x2F\0", 4);
  std::string f = "MThd" + be(6, 4) + be(1, 2) + be(17, 2) + be(480, 2);
  f += "MTrk" + be((uint32_t)conductor.size(), 4) + conductor;
  for (int ch = 0; ch < 16; ch++)
    f += channel_track(ch, bars, r);
  FILE *out = fopen(argv[1], "wb");
  if (out == nullptr || fwrite(f.data(), 1, f.size(), out) != f.size() || fclose(out) != 0) {
    perror(argv[1]);
    return 1;
  }
  printf("%s: %zu bytes, %d bars, 16 channels\n", argv[1], f.size(), bars);
  return 0;
}
