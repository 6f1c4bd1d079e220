// A small standard MIDI file writer for building test cases byte by byte:
// tracks of events with explicit deltas, running status where asked, and
// room to damage any part on purpose.
#ifndef MIDIBAS_TESTS_PREP_SMF_BUILD_H
#define MIDIBAS_TESTS_PREP_SMF_BUILD_H

#include <stdint.h>

#include <string>
#include <vector>

namespace smfb {

inline std::string vlq(uint32_t v) {
  std::string s(1, (char)(v & 0x7F));
  while (v >>= 7)
    s.insert(s.begin(), (char)(0x80 | (v & 0x7F)));
  return s;
}

inline std::string be(uint32_t v, int bytes) {
  std::string s;
  for (int i = bytes - 1; i >= 0; i--)
    s += (char)(v >> (8 * i));
  return s;
}

// One track's events; each call appends a delta and an event.
struct Track {
  std::string bytes;
  bool running = false;  // leave out repeated channel statuses
  int last_status = -1;

  Track &channel(uint32_t delta, int status, int d1, int d2 = -1) {
    bytes += vlq(delta);
    if (!(running && status == last_status))
      bytes += (char)status;
    last_status = status;
    bytes += (char)d1;
    if (d2 >= 0)
      bytes += (char)d2;
    return *this;
  }
  Track &on(uint32_t delta, int ch, int key, int vel = 100) { return channel(delta, 0x90 | (ch - 1), key, vel); }
  Track &off(uint32_t delta, int ch, int key, int vel = 64) { return channel(delta, 0x80 | (ch - 1), key, vel); }
  Track &program(uint32_t delta, int ch, int p) { return channel(delta, 0xC0 | (ch - 1), p); }
  Track &meta(uint32_t delta, int type, const std::string &data) {
    bytes += vlq(delta) + '\xFF' + (char)type + vlq((uint32_t)data.size()) + data;
    last_status = -1;
    return *this;
  }
  Track &name(const std::string &n) { return meta(0, 0x03, n); }
  Track &tempo(uint32_t delta, uint32_t usec) { return meta(delta, 0x51, be(usec, 3)); }
  Track &sysex(uint32_t delta, const std::string &data) {
    bytes += vlq(delta) + '\xF0' + vlq((uint32_t)data.size()) + data;
    last_status = -1;
    return *this;
  }
  Track &raw(const std::string &b) {
    bytes += b;
    return *this;
  }
  Track &end(uint32_t delta = 0) { return meta(delta, 0x2F, ""); }
};

inline std::string chunk(const std::string &id, const std::string &data) {
  return id + be((uint32_t)data.size(), 4) + data;
}

inline std::string file(int format, int division, const std::vector<Track> &tracks) {
  std::string s = chunk("MThd", be((uint32_t)format, 2) + be((uint32_t)tracks.size(), 2) +
                                    be((uint32_t)division, 2));
  for (const Track &t : tracks)
    s += chunk("MTrk", t.bytes);
  return s;
}

inline std::string rmid(const std::string &smf) {
  auto le = [](uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; i++)
      s += (char)(v >> (8 * i));
    return s;
  };
  std::string data = "data" + le((uint32_t)smf.size()) + smf + (smf.size() % 2 ? std::string(1, '\0') : "");
  std::string body = "RMID" + std::string("INFO") + le(2) + "ab" + data;
  return "RIFF" + le((uint32_t)body.size()) + body;
}

}  // namespace smfb

#endif
