// End-to-end tests: the built midibas-prep in a fresh folder, its output
// read back by midibas (the chain) and by Debian's python3-mido (an
// independent reader), messages and exit status compared byte for byte.
// The same cases run against the Windows build under wine.
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "harness.h"
#include "judges.h"
#include "smf_build.h"

namespace {

using harness::crlf;
using harness::Options;
using harness::Result;
using smfb::Track;

const char MIDO[] = "/usr/bin/python3";

// Runs a small Python program over files with mido; its printed lines.
std::vector<std::string> python_lines(const std::string &code, const std::vector<std::string> &args) {
  std::string cmd = std::string(MIDO) + " -c '" + code + "'";
  for (const std::string &a : args)
    cmd += " '" + a + "'";
  cmd += " 2>&1";
  std::vector<std::string> lines;
  FILE *p = popen(cmd.c_str(), "r");
  if (p == nullptr)
    return {"popen failed"};
  char buf[512];
  std::string cur;
  while (fgets(buf, sizeof buf, p) != nullptr) {
    cur = buf;
    while (!cur.empty() && (cur.back() == '\n' || cur.back() == '\r'))
      cur.pop_back();
    lines.push_back(cur);
  }
  pclose(p);
  return lines;
}

std::vector<std::string> python_lines(const std::string &code, const std::string &file) {
  return python_lines(code, std::vector<std::string>{file});
}

// Every note message of the output as mido reads it: "type key velocity
// delta-ticks", after a check of its form (format 0, one track).
std::vector<std::string> mido_notes(const std::string &file) {
  return python_lines(
      "import sys, mido\n"
      "f = mido.MidiFile(sys.argv[1])\n"
      "assert f.type == 0 and len(f.tracks) == 1, (f.type, len(f.tracks))\n"
      "for m in f.tracks[0]:\n"
      "  if m.type in (\"note_on\", \"note_off\"): print(m.type, m.note, m.velocity, m.time)\n",
      file);
}

class Prep : public harness::Sandbox {
protected:
  Result prep(const std::vector<std::string> &args) const { return run("midibas-prep", args); }

  // midibas on a file: the listing's pairs, "pitch,duration" each.
  std::vector<std::string> chain(const std::string &file) const {
    Options o;
    o.input = "\n";
    Result r = run("midibas", {file}, o);
    EXPECT_EQ(r.status, 0) << r.out;
    std::string listing = get("tvcsound.txt");
    std::vector<std::string> nums, pairs;
    size_t at = 0;
    while ((at = listing.find(" data ", at)) != std::string::npos) {
      at += 6;
      size_t end = listing.find("\r\n", at);
      std::string line = listing.substr(at, end == std::string::npos ? std::string::npos : end - at);
      size_t p = 0;
      while (p <= line.size()) {
        size_t comma = line.find(',', p);
        if (comma == std::string::npos)
          comma = line.size();
        nums.push_back(line.substr(p, comma - p));
        p = comma + 1;
      }
    }
    for (size_t i = 0; i + 1 < nums.size(); i += 2)
      pairs.push_back(nums[i] + "," + nums[i + 1]);
    return pairs;
  }

  void TearDown() override {
    mido_reads_every_output();
    Sandbox::TearDown();
  }

  // Whatever the test wrote, mido must read.
  void mido_reads_every_output() {
    for (const std::string &f : files()) {
      if (f.size() > 8 && f.compare(f.size() - 8, 8, ".tvc.mid") == 0) {
        REQUIRE_JUDGE(Mido);
        EXPECT_EQ(python_lines("import sys, mido; mido.MidiFile(sys.argv[1]); print(\"ok\")", path(f)),
                  std::vector<std::string>{"ok"})
            << f;
      }
    }
  }
};

// A tune over two tracks and a conductor track at 480 ticks a quarter:
// 120 bpm (a quarter is 25 units of 20 ms), then from tick 1920 240 bpm.
// Channel 1 (running status, flute) holds a chord, a note under a higher
// one, a rest, a note cut by a higher one, a long note and one too high
// for the table; channel 2 a bass; channel 10 high drums.
std::string tune(int format) {
  Track conductor, lead, bass, drums;
  conductor.name("Song").tempo(0, 500000).tempo(1920, 250000).end();
  lead.running = true;
  lead.name("Lead").program(0, 1, 73);
  lead.on(0, 1, 60).on(0, 1, 64).on(0, 1, 67);               // chord: 67
  lead.off(480, 1, 60).off(0, 1, 64).off(0, 1, 67);
  lead.on(0, 1, 72).on(120, 1, 55).on(120, 1, 72, 0);         // 55 under 72
  lead.on(0, 1, 55, 0);
  lead.on(240, 1, 74).on(480, 1, 76).off(0, 1, 74);            // 76 cuts 74
  lead.off(480, 1, 76).on(0, 1, 79).off(3840, 1, 79);          // 79: 100 units
  lead.on(0, 1, 110).off(480, 1, 110).end();                   // 110 folds to 98
  bass.name("Bass").program(0, 2, 33);
  for (int i = 0; i < 6; i++)
    bass.on(0, 2, 36 + i).off(480, 2, 36 + i);
  bass.end();
  for (int i = 0; i < 40; i++)
    drums.on(0, 10, 81).off(60, 10, 81);
  drums.end();
  if (format == 0) {
    // The same events on one track, in time order, written by hand.
    Track all;
    all.name("Song").tempo(0, 500000).program(0, 1, 73).program(0, 2, 33);
    all.on(0, 1, 67).on(0, 2, 36);
    all.off(480, 1, 67).off(0, 2, 36).on(0, 1, 72).on(0, 2, 37).on(240, 1, 72, 0);
    all.off(240, 2, 37).on(0, 1, 74).on(0, 2, 38);
    all.off(480, 2, 38).on(0, 1, 76).off(0, 1, 74).on(0, 2, 39);
    all.off(480, 2, 39).off(0, 1, 76).on(0, 1, 79).on(0, 2, 40).tempo(0, 250000);
    all.off(480, 2, 40).on(0, 2, 41).off(480, 2, 41).off(2880, 1, 79).on(0, 1, 110).off(480, 1, 110);
    all.end();
    return smfb::file(0, 480, {all});
  }
  return smfb::file(1, 480, {conductor, lead, bass, drums});
}

// The plan of channel 1 at shift 0, in units of 20 ms: 67 for 25 units
// (its chord at one tick), 72 for 12.5 units rounded up to 13, a rest to
// unit 50 (12), 74 cut by 76 at 75 (25), 76 to 100 (25), 79 for 100 units
// at the new tempo struck twice (50 + 50), 110 folded to 98 for 12.5 (13).
// Durations are units - 4; pitches from the target's table.
const std::vector<std::string> PLAN = {"3598,21", "3723,9",  "4095,8",  "3763,21", "3800,21",
                                       "3847,46", "3847,46", "4013,9",  "-1,-1"};

TEST_F(Prep, TheChainPlaysThePlannedLine) {
  put("song.mid", tune(1));
  Result r = prep({"-t", "0", "song.mid"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, crlf({"midibas-prep: song.tvc.mid: channel 1 (Flute): 6 notes in the line, "
                         "3 left out under higher ones, 1 folded, 1 struck again, shift 0, "
                         "0:04 on the target, midibas reads it whole, 183 bytes of program, fits the "
                         "32K model"}));
  EXPECT_EQ(chain("song.tvc.mid"), PLAN);
  // A standard reader: every note and release, deltas in ticks (5 a unit;
  // 0x81 n is 128 + n).
  REQUIRE_JUDGE(Mido);
  EXPECT_EQ(mido_notes(path("song.tvc.mid")),
            (std::vector<std::string>{
                "note_on 67 100 0", "note_on 67 0 102", "note_on 72 100 0", "note_on 72 0 42",
                "note_on 74 100 37", "note_on 74 0 102", "note_on 76 100 0", "note_on 76 0 102",
                "note_on 79 100 0", "note_on 79 0 227", "note_on 79 100 0", "note_on 79 0 227",
                "note_on 98 100 0", "note_on 98 0 42"}));
}

TEST_F(Prep, FormatsRunningStatusAndWrappersGiveTheSameOutput) {
  put("one.mid", tune(1));
  put("zero.mid", tune(0));
  put("wrapped.rmi", smfb::rmid(tune(1)));
  for (const char *in : {"one.mid", "zero.mid", "wrapped.rmi"}) {
    Result r = prep({"-q", "-t", "0", "-c", "1", in, std::string(in) + ".tvc.mid"});
    EXPECT_EQ(r.status, 0) << in;
    EXPECT_EQ(r.err, "") << in;
  }
  std::string one = get("one.mid.tvc.mid");
  ASSERT_FALSE(one.empty());
  EXPECT_EQ(get("zero.mid.tvc.mid"), one);
  EXPECT_EQ(get("wrapped.rmi.tvc.mid"), one);
  // The bytes of the form: header, name, tempo 500000 us (120 a minute) at
  // division 125, so that 5 ticks last 20 ms.
  EXPECT_EQ(one.substr(0, 14), std::string("MThd\0\0\0\x06\0\0\0\x01\0\x7D", 14));
  EXPECT_EQ(one.substr(22, 27), std::string("\0\xFF\x03\x16midibas-prep channel 1", 27));
  EXPECT_EQ(one.substr(48, 9), std::string("\0\xFF\x51\x03\x07\xA1\x20\0\x90", 9));
  EXPECT_EQ(one.substr(one.size() - 3), std::string("\xFF\x2F\x00", 3));
}

TEST_F(Prep, WindowSpeedUnitAndAutomaticShift) {
  put("song.mid", tune(1));
  // Notes from 0.5 s to before 2 s: 72 (55 under it), 74, 76; twice as
  // fast on units of 10 ms keeps the units of the plan above.
  Result r = prep({"--from", "0:00.5", "--to=2", "-s", "200", "-u", "10", "song.mid", "part.tvc.mid"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, crlf({"midibas-prep: part.tvc.mid: channel 1 (Flute): 3 notes in the line, "
                         "1 left out under higher ones, 0 folded, 0 struck again, shift 0, "
                         "0:01 on the target, midibas reads it whole, 152 bytes of program, fits the "
                         "32K model"}));
  EXPECT_EQ(chain("part.tvc.mid"), (std::vector<std::string>{"3723,9", "4095,8", "3763,21", "3800,21", "-1,-1"}));
  // Two octaves too low: auto shifts up by 24; --no-fold drops 110 at +0.
  put("low.mid", smfb::file(0, 96, {Track().on(0, 3, 20).off(96, 3, 20).on(0, 3, 7).off(96, 3, 7).end()}));
  r = prep({"low.mid"});
  EXPECT_EQ(r.err, crlf({"midibas-prep: low.tvc.mid: channel 3: 2 notes in the line, 0 left out under "
                         "higher ones, 0 folded, 0 struck again, shift +24, 0:01 on the target, "
                         "midibas reads it whole, 137 bytes of program, fits the 32K model"}));
  EXPECT_EQ(chain("low.tvc.mid"), (std::vector<std::string>{"2215,21", "110,21", "-1,-1"}));
  r = prep({"--no-fold", "-t", "0", "-c", "1", "song.mid", "nofold.tvc.mid"});
  EXPECT_NE(r.err.find("5 notes in the line, 3 left out under higher ones, 1 dropped outside the table"),
            std::string::npos) << r.err;
  std::vector<std::string> without_last(PLAN.begin(), PLAN.end() - 2);
  without_last.push_back("-1,-1");
  EXPECT_EQ(chain("nofold.tvc.mid"), without_last);
}

TEST_F(Prep, ListShowsChannelsAndThePick) {
  put("song.mid", tune(1));
  Result r = prep({"--list", "song.mid"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            crlf({"  ch  notes   line  low   high  shift  in range  tune  instrument                 tracks",
                  "*  1      9      6  G2    D7      -12         9   100  Flute                      Lead",
                  "   2      6      6  C1    F1        0         6     0  Electric Bass (finger)     Bass",
                  "  10     40     40  A4    A4        0        40     -  (drums)",
                  "* the channel --channel auto takes"}));
  EXPECT_TRUE(files() == std::vector<std::string>{"song.mid"});
}

// A file of n short notes with short rests: 6 to 9 bytes of stream each.
std::string many_notes(int n) {
  Track t;
  for (int i = 0; i < n; i++)
    t.on(0, 1, 60 + i % 12).off(48, 1, 60 + i % 12).on(i % 2 ? 48 : 0, 1, 50, 0);  // 0.25 s, rests
  t.end();
  return smfb::file(0, 96, {t});
}

TEST_F(Prep, AStreamLongerThanMidibasReadsIsWrittenWithAWarning) {
  put("long.mid", many_notes(12000));
  Result r = prep({"long.mid"});
  EXPECT_EQ(r.status, 0);
  std::string out = get("long.tvc.mid");
  EXPECT_GT(out.size(), 60001u);
  // midibas's listing ends where the warning says.
  std::vector<std::string> pairs = chain("long.tvc.mid");
  long units = 0;
  for (const std::string &p : pairs)
    if (p != "-1,-1")
      units += std::stol(p.substr(p.find(',') + 1)) + 4;
  long secs = (units * 20 + 500) / 1000;
  std::string at = std::to_string(secs / 60) + ":" + (secs % 60 < 10 ? "0" : "") + std::to_string(secs % 60);
  // midibas-tape finds the listing's program as long as the summary says,
  // too long for a tape.
  Result tape = run("midibas-tape", {});
  const std::string says = "the program is ";
  ASSERT_NE(tape.err.find(says), std::string::npos) << tape.err;
  std::string bytes = tape.err.substr(tape.err.find(says) + says.size());
  bytes = bytes.substr(0, bytes.find(' '));
  EXPECT_GT(std::stol(bytes), 65280);
  EXPECT_EQ(r.err, crlf({"midibas-prep: long.tvc.mid: channel 1: 12000 notes in the line, 0 left out under "
                         "higher ones, 0 folded, 0 struck again, shift 0, 75:00 on the target, longer "
                         "than midibas reads, " + bytes + " bytes of program, too long for either model",
                         "midibas-prep: warning: the stream is longer than the 60001 bytes midibas reads: "
                         "its listing ends at " + at + " of the tune's 75:00; --from and --to pick a part",
                         "midibas-prep: warning: the machine cannot hold a program of " + bytes +
                             " bytes (the 64K model holds 41489); midibas-prep --to picks a part"}));
  EXPECT_GT(units, 60L * 20 * 50);
  // The whole stream is there for a standard reader.
  REQUIRE_JUDGE(Mido);
  size_t ons = 0;
  for (const std::string &l : mido_notes(path("long.tvc.mid")))
    ons += l.rfind("note_on", 0) == 0 && l.find(" 100 ") != std::string::npos;
  EXPECT_EQ(ons, 12000u);
}

TEST_F(Prep, DamagedFilesAreReadAsFarAsTheyGoWithOneWarningEach) {
  // No End of Track, a stray data byte at the start, and the track's
  // length running past the file's end.
  std::string track("\x00\x3C\x40\x00\x90\x3C\x40\x60\x3C\x00\x00\x3E\x40\x60\x3E\x00", 16);
  std::string f = smfb::file(0, 96, {Track{track}});
  f.replace(18, 4, smfb::be(500, 4));
  put("bad.mid", f);
  Result r = prep({"bad.mid"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            crlf({"midibas-prep: warning: bad.mid: damaged file: a track's length runs past the end of the "
                  "file; read as far as it goes",
                  "midibas-prep: warning: bad.mid: damaged file: a track has no End of Track; read as far "
                  "as it goes",
                  "midibas-prep: warning: bad.mid: damaged file: a data byte with no running status; read "
                  "as far as it goes",
                  "midibas-prep: bad.tvc.mid: channel 1: 2 notes in the line, 0 left out under higher "
                  "ones, 0 folded, 0 struck again, shift 0, 0:01 on the target, midibas reads it whole, "
                  "138 bytes of program, fits the 32K model"}));
  EXPECT_EQ(chain("bad.tvc.mid"), (std::vector<std::string>{"3349,21", "3431,21", "-1,-1"}));
}

// Two instruments that share the tune: channel 4 (a guitar) plays the
// verse, channel 8 (a saxophone) the chorus, and now and then both play
// at once: the same note together, or the saxophone striking a note the
// guitar still holds, which, read as one channel, ends the guitar's note
// and is ended by the guitar's release. Channel 2 holds a bass under them
// and channel 10 drums. Format 0 puts every event on one track; format 1
// each channel on a track of its own.
std::string handed_over(int format) {
  struct Event {
    uint32_t tick;
    int ch, key;
    bool on;
  };
  std::vector<Event> ev;
  auto note = [&](uint32_t from, uint32_t to, int ch, int key) {
    ev.push_back({from, ch, key, true});
    ev.push_back({to, ch, key, false});
  };
  const int verse[] = {64, 62, 60, 62, 64, 64, 64, 62, 62, 62, 64, 67, 67};
  for (int i = 0; i < 13; i++)
    note(96u * i, 96u * i + 90, 4, verse[i]);
  note(96 * 13, 96 * 16, 4, 67);              // held while the saxophone comes in
  note(96 * 14, 96 * 17, 8, 67);              // the same key on the other channel
  const int chorus[] = {69, 71, 72, 71, 69, 67, 65, 64};
  for (int i = 0; i < 8; i++)
    note(96u * (17 + i), 96u * (17 + i) + 80, 8, chorus[i]);
  for (int i = 0; i < 4; i++) {
    note(96u * (25 + i), 96u * (25 + i) + 90, 4, 72 - 2 * i);  // doubled:
    note(96u * (25 + i), 96u * (25 + i) + 60, 8, 72 - 2 * i);  // both at once
  }
  for (int i = 0; i < 15; i++)
    note(192u * i, 192u * i + 180, 2, 40 + i % 5);
  for (int i = 0; i < 30; i++)
    note(96u * i, 96u * i + 10, 10, 38);
  std::stable_sort(ev.begin(), ev.end(), [](const Event &a, const Event &b) {
    return a.tick != b.tick ? a.tick < b.tick : !a.on && b.on;
  });
  auto write = [&](Track &t, int only, uint32_t &now) {
    for (const Event &e : ev) {
      if (only != 0 && e.ch != only)
        continue;
      if (e.on)
        t.on(e.tick - now, e.ch, e.key);
      else
        t.off(e.tick - now, e.ch, e.key);
      now = e.tick;
    }
  };
  if (format == 0) {
    Track all;
    all.name("Together").program(0, 4, 24).program(0, 8, 65).program(0, 2, 33);
    uint32_t now = 0;
    write(all, 0, now);
    all.end();
    return smfb::file(0, 96, {all});
  }
  std::vector<Track> tracks(5);
  tracks[0].tempo(0, 600000).end();
  const int channels[] = {4, 8, 2, 10};
  const int programs[] = {24, 65, 33, 0};
  for (int i = 0; i < 4; i++) {
    tracks[i + 1].name("Part " + std::to_string(i + 1)).program(0, channels[i], programs[i]);
    uint32_t now = 0;
    write(tracks[i + 1], channels[i], now);
    tracks[i + 1].end();
  }
  return smfb::file(1, 96, tracks);
}

// Pitch 3598 is note 67: beats 11, 12 and 13 of 25 units, the held note
// cut at the saxophone's strike.
const char *const HELD[] = {"3598,21", "3598,21", "3598,21", "3598,46", "4095,21"};

// The bytes of an output after its name: the tempo, the stream and the
// end, all that midibas and a player read.
std::string after_name(const std::string &file) {
  return file.size() > 26 ? file.substr(26 + (uint8_t)file[25]) : "";
}

TEST_F(Prep, AListOfChannelsIsReadAsOneChannel) {
  REQUIRE_JUDGE(Mido);
  for (int format : {0, 1}) {
    const std::string f = "format " + std::to_string(format);
    put("song.mid", handed_over(format));
    // mido, not the program, puts channel 8's events on channel 4.
    EXPECT_EQ(python_lines("import sys, mido\n"
                           "f = mido.MidiFile(sys.argv[1])\n"
                           "for t in f.tracks:\n"
                           "  for m in t:\n"
                           "    if hasattr(m, \"channel\") and m.channel == 7: m.channel = 3\n"
                           "f.save(sys.argv[2])\n"
                           "print(\"ok\")\n",
                           {path("song.mid"), path("one.mid")}),
              std::vector<std::string>{"ok"}) << f;
    Result list = prep({"-c", "4,8", "song.mid", "list.tvc.mid"});
    Result back = prep({"-q", "--channel=8,4", "song.mid", "back.tvc.mid"});
    Result one = prep({"-c", "4", "one.mid", "one.tvc.mid"});
    EXPECT_EQ(list.status, 0) << f;
    EXPECT_EQ(back.status, 0) << f;
    EXPECT_EQ(one.status, 0) << f;
    EXPECT_EQ(back.err, "") << f;
    // The same line, the same bytes but for the name, which says which.
    std::string a = get("list.tvc.mid"), b = get("one.tvc.mid");
    EXPECT_EQ(get("back.tvc.mid"), a) << f;
    EXPECT_EQ(a.substr(0, 14), b.substr(0, 14)) << f;
    EXPECT_EQ(a.substr(22, 29), std::string("\0\xFF\x03\x19midibas-prep channels 4,8", 29)) << f;
    EXPECT_EQ(b.substr(22, 26), std::string("\0\xFF\x03\x16midibas-prep channel 4", 26)) << f;
    EXPECT_TRUE(after_name(a) == after_name(b)) << f;
    EXPECT_FALSE(after_name(a).empty()) << f;
    std::vector<std::string> pairs = chain("list.tvc.mid");
    std::string listing = get("tvcsound.txt");
    EXPECT_EQ(chain("one.tvc.mid"), pairs) << f;
    EXPECT_EQ(get("tvcsound.txt"), listing) << f;
    // The summary names both and their instruments; the rest is the one
    // channel's.
    const std::string head = "midibas-prep: list.tvc.mid: channels 4,8 (Acoustic Guitar (nylon), Alto Sax): ";
    ASSERT_EQ(list.err.substr(0, head.size()), head) << f;
    const std::string one_head = "midibas-prep: one.tvc.mid: channel 4 (Acoustic Guitar (nylon)): ";
    ASSERT_EQ(one.err.substr(0, one_head.size()), one_head) << f;
    EXPECT_EQ(list.err.substr(head.size()), one.err.substr(one_head.size())) << f;
    // On one track, read as one channel, the note the saxophone strikes
    // while the guitar holds it ends with the guitar's release: the line's
    // 67 from beat 14 lasts two beats (50 units), then a beat's rest,
    // where two channels' notes merged after pairing would hold it three.
    if (format == 0) {
      auto at = std::search(pairs.begin(), pairs.end(), std::begin(HELD), std::end(HELD));
      EXPECT_NE(at, pairs.end()) << f;
    }
    // --list marks the channels of the list.
    Result marked = prep({"--list", "-c", "4,8", "song.mid"});
    Result plain = prep({"--list", "-c", "2", "song.mid"});
    EXPECT_EQ(marked.status, 0);
    std::string want = plain.out;
    for (const char *row : {"\n   4 ", "\n   8 "}) {
      size_t at = want.find(row);
      ASSERT_NE(at, std::string::npos) << row;
      want[at + 1] = '+';
    }
    want += "+ the channels --channel 4,8 reads as one line\r\n";
    EXPECT_EQ(marked.out, want) << f;
  }
}

// A tune handed on without a word: a flute (channel 2) plays 48 notes of
// steps and small leaps, a note each half second, then an alto sax
// (channel 3) plays 48 more, over block chords on channel 1 throughout;
// no track names.
std::string handed_on() {
  const int steps[] = {0, 2, 4, 5, 7, 5, 4, 2, 4, 5, 7, 9, 7, 4, 2, 0};
  auto line = [&](int ch, int program, uint32_t from, int base) {
    Track t;
    t.program(0, ch, program);
    uint32_t now = 0;
    for (uint32_t i = 0; i < 48; i++) {
      uint32_t at = from + 480 * i, len = i % 4 == 3 ? 240 : 430;
      int key = base + steps[i % 16];
      t.on(at - now, ch, key).off(len, ch, key);
      now = at + len;
    }
    return t.end();
  };
  Track conductor, chords;
  conductor.tempo(0, 500000).end();
  chords.program(0, 1, 0);
  for (uint32_t i = 0; i < 48; i++) {
    int root = i % 2 == 0 ? 48 : 53;
    chords.on(i == 0 ? 0 : 20, 1, root).on(0, 1, root + 4).on(0, 1, root + 7);
    chords.off(960 - 20, 1, root).off(0, 1, root + 4).off(0, 1, root + 7);
  }
  return smfb::file(1, 480, {conductor, chords.end(), line(2, 73, 0, 64), line(3, 65, 48 * 480, 67)});
}

TEST_F(Prep, AutoFollowsATuneHandedOnFromChannelToChannel) {
  put("song.mid", handed_on());
  Result list = prep({"--list", "song.mid"});
  EXPECT_EQ(list.status, 0);
  for (const char *row : {"\r\n   1 ", "\r\n*  2 ", "\r\n*  3 "})
    EXPECT_NE(list.out.find(row), std::string::npos) << row << list.out;
  const std::string tail = "* the channels --channel auto takes, following the tune\r\n"
                           "auto: 2 from 0:00, 3 from 0:24\r\n";
  ASSERT_GE(list.out.size(), tail.size());
  EXPECT_EQ(list.out.substr(list.out.size() - tail.size()), tail) << list.out;
  // The line: the flute's notes, then the sax's, as -c 2,3 reads them
  // (they never sound at once), byte for byte.
  Result by_auto = prep({"song.mid", "auto.tvc.mid"});
  Result by_hand = prep({"-q", "-c", "2,3", "song.mid", "hand.tvc.mid"});
  EXPECT_EQ(by_auto.status, 0);
  EXPECT_EQ(by_hand.status, 0);
  EXPECT_EQ(get("auto.tvc.mid"), get("hand.tvc.mid"));
  const std::string head =
      "midibas-prep: auto.tvc.mid: channels 2,3 (Flute, Alto Sax; auto: 2 from 0:00, 3 from 0:24): "
      "96 notes in the line, ";
  EXPECT_EQ(by_auto.err.substr(0, head.size()), head) << by_auto.err;
}

// A tune with passages faster than the target plays at 20 ms: quarter
// notes at 120 a minute, a run of 32nd notes (3.125 units each) up and down
// onto a half note, a tremolo of 32nds on one key, a trill, then quarters
// again and a short last note.
std::string too_fast() {
  Track t;
  t.name("Solo").program(0, 3, 73);
  uint32_t now = 0;
  auto note = [&](uint32_t at, uint32_t len, int key) {
    t.on(at - now, 3, key).off(len, 3, key);
    now = at + len;
  };
  uint32_t at = 0;
  for (int key : {60, 62, 64, 65}) {
    note(at, 90, key);
    at += 96;
  }
  for (int i = 0; i < 24; i++) {
    note(at, 12, 60 + (i < 12 ? i : 24 - i));
    at += 12;
  }
  note(at, 190, 72);
  at += 192;
  for (int i = 0; i < 16; i++) {
    note(at, 10, 67);
    at += 12;
  }
  for (int i = 0; i < 16; i++) {
    note(at, 12, 69 + (i % 2) * 2);
    at += 12;
  }
  for (int key : {72, 71, 69, 67})
    note(at, 90, key), at += 96;
  note(at, 6, 60);
  t.end();
  return smfb::file(0, 96, {t});
}

TEST_F(Prep, ALineTooDenseIsThinnedToKeepInTime) {
  put("fast.mid", too_fast());
  struct Case {
    const char *unit;
    bool thinned;
  } cases[] = {{"20", true}, {"10", false}};
  for (const Case &c : cases) {
    Result r = prep({"-u", c.unit, "fast.mid", "fast.tvc.mid"});
    EXPECT_EQ(r.status, 0) << c.unit;
    // "N notes in the line, ..., K thinned, shift"
    const std::string &e = r.err;
    size_t colon = e.find("(Flute): ");
    ASSERT_NE(colon, std::string::npos) << e;
    long kept = std::stol(e.substr(colon + 9));
    size_t thin_at = e.find(" thinned, shift ");
    long thinned = 0;
    if (thin_at != std::string::npos) {
      size_t from = e.rfind(", ", thin_at) + 2;
      thinned = std::stol(e.substr(from, thin_at - from));
    }
    EXPECT_EQ(thinned > 0, c.thinned) << e;
    // mido reads the input and the output: every strike of the output is
    // a note of the line with its pitch that started at most 0.25 s
    // earlier, the notes with no strike are the ones thinned, and the
    // output ends at most 0.25 s after the last note.
    REQUIRE_JUDGE(Mido);
    std::vector<std::string> judged = python_lines(
        "import sys\n"
        "sys.path.insert(0, sys.argv[1])\n"
        "import quality\n"
        "quality.UNIT = float(sys.argv[4]) / 1000\n"
        "notes = quality.input_notes(sys.argv[2])[2]\n"
        "line = quality.line_of(notes)\n"
        "strikes, length = quality.output_strikes(sys.argv[3])\n"
        "matched, latest, over, lost = quality.keeps_time(line, max(n[1] for n in notes), strikes, length)\n"
        "print(len(line), len(line) - matched, len(lost))\n"
        "print(\"late ok\" if latest <= 0.25 + 1e-9 else \"late %.3f\" % latest)\n"
        "print(\"end ok\" if over <= 0.25 + 1e-9 else \"end %.3f\" % over)\n",
        {MIDIBAS_PREP_TESTS, path("fast.mid"), path("fast.tvc.mid"), c.unit});
    EXPECT_EQ(judged, (std::vector<std::string>{std::to_string(kept + thinned) + " " +
                                                     std::to_string(thinned) + " 0",
                                                 "late ok", "end ok"}))
        << c.unit;
  }
}

struct BadRun {
  std::vector<std::string> args;
  int status;
  std::string message;  // without the prefix and line end
};

TEST_F(Prep, BadInputAndArgumentsWriteNothing) {
  const std::string hint = "try 'midibas-prep --help'";
  std::vector<BadRun> cases = {
      {{}, 2, "no input file given"},
      {{"--bogus", "song.mid"}, 2, "unknown option --bogus"},
      {{"-x", "song.mid"}, 2, "unknown option -x"},
      {{"-c", "17", "song.mid"}, 2, "--channel takes a channel from 1 to 16, or auto: 17"},
      {{"--channel=0", "song.mid"}, 2, "--channel takes a channel from 1 to 16, or auto: 0"},
      {{"-c", "1,1", "song.mid"}, 2, "--channel 1,1: channel 1 is given twice"},
      {{"-c", "2,1,2", "song.mid"}, 2, "--channel 2,1,2: channel 2 is given twice"},
      {{"-c", "1,0", "song.mid"}, 2, "--channel 1,0: 0 is not a channel from 1 to 16"},
      {{"-c", "1,x", "song.mid"}, 2, "--channel 1,x: x is not a channel from 1 to 16"},
      {{"-c", "auto,2", "song.mid"}, 2, "--channel auto,2: auto is not a channel from 1 to 16"},
      {{"-c", "1,", "song.mid"}, 2, "--channel 1,: an empty item; give channels from 1 to 16 separated by commas"},
      {{"-c", "5,6", "song.mid", "out.mid"}, 1, "song.mid: channels 5,6 have no notes"},
      {{"-t", "128", "song.mid"}, 2, "--transpose takes semitones from -127 to 127, or auto: 128"},
      {{"-u", "0.5", "song.mid"}, 2, "--unit takes milliseconds from 1 to 1000: 0.5"},
      {{"-s", "5", "song.mid"}, 2, "--speed takes a percentage from 10 to 1000: 5"},
      {{"--from", "1:75", "song.mid"}, 2, "--from takes a time as seconds, m:ss or m:ss.fff: 1:75"},
      {{"--from", "5", "--to", "2", "song.mid"}, 2, "--to must come after --from"},
      {{"song.mid", "out.mid", "more"}, 2, "too many operands: more"},
      {{"-c"}, 2, "option -c needs a value"},
      {{"nosuch.mid", "out.mid"}, 1, "cannot read nosuch.mid: no such file or folder"},
      {{"text.mid", "out.mid"}, 1, "text.mid: not a standard MIDI file (no MThd header)"},
      {{"empty.mid", "out.mid"}, 1, "empty.mid: the file is empty"},
      {{"drums.mid", "out.mid"}, 1, "drums.mid: no channel other than 10 has notes; --channel 10 takes the drums"},
      {{"-c", "5", "song.mid", "out.mid"}, 1, "song.mid: channel 5 has no notes"},
      {{"--from", "9:00", "-c", "1", "song.mid", "out.mid"}, 1, "song.mid: channel 1 has no notes in the --from/--to window"},
      {{"song.mid", "song.mid"}, 1, "the output song.mid is the input file; give another OUTPUT"},
      {{"song.mid", "nofolder/out.tvc.mid"}, 1, "cannot write nofolder/out.tvc.mid: no such file or folder"},
  };
  for (const BadRun &c : cases) {
    put("song.mid", tune(1));
    put("text.mid", "MTrk is not how a MIDI file begins\n");
    put("empty.mid", "");
    put("drums.mid", smfb::file(0, 96, {Track().on(0, 10, 40).off(10, 10, 40).end()}));
    put("out.mid", "earlier");
    std::string args;
    for (const std::string &a : c.args)
      args += a + " ";
    Result r = prep(c.args);
    EXPECT_EQ(r.status, c.status) << args;
    std::string want = "midibas-prep: " + c.message + "\r\n";
    if (c.status == 2)
      want += "midibas-prep: " + hint + "\r\n";
    EXPECT_EQ(r.err, want) << args;
    EXPECT_EQ(r.out, "") << args;
    EXPECT_EQ(get("out.mid"), "earlier") << args;
    EXPECT_EQ(get("song.mid"), tune(1)) << args;
    EXPECT_EQ(files(), (std::vector<std::string>{"drums.mid", "empty.mid", "out.mid", "song.mid", "text.mid"}))
        << args;
  }
}

TEST_F(Prep, HelpAndVersion) {
  Result h = prep({"--help"});
  EXPECT_EQ(h.status, 0);
  EXPECT_EQ(h.out.rfind("Usage: midibas-prep [OPTIONS] INPUT [OUTPUT]\r\n", 0), 0u);
  EXPECT_NE(h.out.find("auto channel: the tune. The channel of the highest tune score"), std::string::npos);
  // Every line ends CR LF and no line is wider than 80 columns.
  size_t from = 0, end;
  while ((end = h.out.find('\n', from)) != std::string::npos) {
    EXPECT_EQ(h.out[end - 1], '\r');
    EXPECT_LE(end - from, 80u);
    from = end + 1;
  }
  EXPECT_EQ(from, h.out.size());
  Result v = prep({"-V"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out.rfind("midibas-prep ", 0), 0u);
  EXPECT_EQ(v.out.substr(v.out.size() - 2), "\r\n");
}

// A tune of uneven times: an odd division, tempo changes every few
// notes, lengths and rests drawn from a fixed sequence.
std::string uneven_tune() {
  Track conductor, t;
  uint32_t seed = 99;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int i = 0; i < 40; i++)
    conductor.tempo(i == 0 ? 0 : 97 * 3, 300000 + next(500000));
  conductor.end();
  for (int i = 0; i < 300; i++) {
    int key = 40 + (int)next(60);
    t.on(next(3) == 0 ? next(200) : 0, 4, key).off(1 + next(400), 4, key);
  }
  t.end();
  return smfb::file(1, 97, {conductor, t});
}

// The Windows build writes the Linux build's bytes, also where the double
// arithmetic has odd units and speeds to work through.
class PrepOnWindows : public Prep {};

TEST_F(PrepOnWindows, WritesTheLinuxBytes) {
  put("uneven.mid", uneven_tune());
  put("song.mid", tune(1));
  const std::vector<std::vector<std::string>> runs = {
      {"uneven.mid", "a.tvc.mid"},
      {"-u", "7.3", "-s", "37.5", "uneven.mid", "b.tvc.mid"},
      {"-u", "13.0007", "-s", "999", "--from", "3.3", "uneven.mid", "c.tvc.mid"},
      {"-u", "1", "-s", "10", "-t", "auto", "--no-fold", "song.mid", "d.tvc.mid"},
  };
  for (const auto &args : runs) {
    Result win = prep(args);
    std::string win_bytes = get(args.back());
    Result lin = run_linux("midibas-prep", args);
    EXPECT_EQ(win.status, 0);
    EXPECT_EQ(lin.status, 0);
    EXPECT_EQ(win.err, lin.err);
    EXPECT_FALSE(win_bytes.empty());
    EXPECT_TRUE(get(args.back()) == win_bytes) << args.back();
  }
  Result win = prep({"--list", "uneven.mid"});
  Result lin = run_linux("midibas-prep", {"--list", "uneven.mid"});
  EXPECT_EQ(win.out, lin.out);
}

}  // namespace
