// A libFuzzer target over midibas-prep's reader, line and writer, in
// process, with the properties every run must keep: no crash, and every
// output in the one form midibas reads, carrying the plan's pairs.
//
// Input layout: two settings bytes, then the MIDI file's bytes.
//   byte 0: bits 0-4 channel (0 auto, 1-16; 17-31 the list c-16,c-15),
//           bit 5 --no-fold,
//           bits 6-7 the unit (20, 1, 7.5, 1000 ms)
//   byte 1: bits 0-6 transpose - 64 (127: auto), bit 7 speed 1000% (else
//           37.5%)
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "fuzz_check.h"
#include "prepare.h"

namespace {

prep::Settings settings_of(uint8_t a, uint8_t b) {
  prep::Settings s;
  int c = a & 31;
  if (c >= 1 && c <= 16)
    s.channels = {c};
  else if (c > 16)
    s.channels = {c - 16, c - 15};
  s.fold = (a & 32) == 0;
  static const prep::Unit units[4] = {{20, 0}, {1, 0}, {75, 1}, {1000, 0}};
  s.unit = units[a >> 6];
  s.auto_transpose = (b & 127) == 127;
  s.transpose = (b & 127) - 64;
  s.speed = (b & 128) ? 1000.0 : 37.5;
  return s;
}

// The output's form, read the way midibas and a standard reader do, and
// its pairs against the plan.
void check_form(const prep::Prepared &p) {
  const std::string &f = p.file;
  auto at = [&](size_t i) { return (uint8_t)f[i]; };
  CHECK(f.size() >= 22 + 17);
  CHECK(f.compare(0, 14, std::string("MThd\0\0\0\x06\0\0\0\x01", 12) + f.substr(12, 2)) == 0);
  CHECK(f.compare(14, 4, "MTrk") == 0);
  uint32_t len = (uint32_t)at(18) << 24 | (uint32_t)at(19) << 16 | (uint32_t)at(20) << 8 | at(21);
  CHECK(len == f.size() - 22);
  CHECK(at(22) == 0 && at(23) == 0xFF && at(24) == 0x03 && at(25) < 0x80);
  size_t tempo = 26 + at(25);
  CHECK(at(tempo) == 0 && at(tempo + 1) == 0xFF && at(tempo + 2) == 0x51 && at(tempo + 3) == 3);
  size_t status = tempo + 8;
  CHECK(at(status - 1) == 0 && at(status) == 0x90);
  for (size_t i = 21; i < status; i++)
    CHECK(at(i) != 0x90);
  size_t pos = status + 1, next = 0;
  bool sounding = false;
  for (;;) {
    CHECK(pos + 3 <= f.size());
    uint8_t key = at(pos), vel = at(pos + 1), d = at(pos + 2);
    pos += 3;
    if (key == 0xFF && vel == 0x2F && d == 0)
      break;
    CHECK(key >= 31 && key <= 106 && vel < 0x80);
    unsigned w = d;
    if (d == 0x81) {
      CHECK(pos < f.size() && at(pos) < 0x80);
      CHECK((129u + at(pos)) / 5 == (128u + at(pos)) / 5);
      w = 129u + at(pos++);
    } else {
      CHECK(d < 0x80);
    }
    if (d == 0) {
      // Only a release of the sounding note carries no time.
      CHECK(vel == 0 && sounding);
      sounding = false;
      continue;
    }
    CHECK(next < p.plan.pairs.size());
    const prep::Pair &want = p.plan.pairs[next++];
    CHECK(key == want.key && vel == want.velocity && w / 5 + 1 + 4 == want.units);
    sounding = vel != 0;
  }
  CHECK(pos == f.size());
  CHECK(next == p.plan.pairs.size());
  CHECK(!sounding);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2)
    return 0;
  prep::Settings s = settings_of(data[0], data[1]);
  std::string file((const char *)data + 2, size - 2);
  prep::Prepared p = prep::prepare(file, s);
  if (p.ok) {
    check_form(p);
    CHECK(!p.plan.pairs.empty());
    for (const prep::Pair &x : p.plan.pairs)
      CHECK(x.units >= 5 && x.units <= 56);
    (void)prep::summary(p, s);
    (void)prep::reach_note(p, s);
  } else {
    CHECK(!p.error.empty() && p.file.empty());
  }
  prep::Listed l = prep::list_channels(file, s);
  CHECK(l.ok == (l.error.empty()));
  return 0;
}
