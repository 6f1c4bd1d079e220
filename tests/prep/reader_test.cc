// The reader, tempo map and note pairing over files built byte by byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notes.h"
#include "smf.h"
#include "smf_build.h"
#include "tempo.h"

namespace {

using smfb::Track;

struct Read {
  prep::ReadResult r;
  std::vector<prep::Note> notes;
};

Read read(const std::string &bytes) {
  Read out;
  out.r = prep::read_smf((const uint8_t *)bytes.data(), bytes.size());
  if (out.r.ok)
    out.notes = prep::pair_notes(out.r.song, prep::TempoMap(out.r.song.division, out.r.song.tempos));
  return out;
}

// "ch:key@start-end" for each note, times in milliseconds.
std::vector<std::string> show(const std::vector<prep::Note> &notes) {
  std::vector<std::string> s;
  for (const prep::Note &n : notes)
    s.push_back(std::to_string(n.channel + 1) + ":" + std::to_string(n.key) + "@" +
                std::to_string((long)(n.start * 1000 + 0.5)) + "-" +
                std::to_string((long)(n.end * 1000 + 0.5)));
  return s;
}

// Three notes on channel 1 at 120 bpm, 480 ticks a quarter: one written
// with explicit statuses and Note Off, one with running status and Note On
// of velocity 0.
TEST(Reader, RunningStatusAndBothReleasesGiveTheSameNotes) {
  Track plain, running;
  running.running = true;
  for (int k : {60, 64, 67}) {
    plain.on(0, 1, k).off(480, 1, k);
    running.on(0, 1, k).on(480, 1, k, 0);
  }
  std::vector<std::string> want = {"1:60@0-500", "1:64@500-1000", "1:67@1000-1500"};
  Read a = read(smfb::file(0, 480, {plain.end()}));
  Read b = read(smfb::file(0, 480, {running.end()}));
  ASSERT_TRUE(a.r.ok && b.r.ok);
  EXPECT_EQ(show(a.notes), want);
  EXPECT_EQ(show(b.notes), want);
  EXPECT_EQ(a.r.song.damage, 0u);
  EXPECT_EQ(b.r.song.damage, 0u);
  // Running status really was used: the second file is shorter.
  EXPECT_LT(smfb::file(0, 480, {running}).size(), smfb::file(0, 480, {plain}).size());
}

TEST(Reader, TempoMapOfTrackOneTimesEveryTrackEvenMidNote) {
  Track conductor, melody;
  conductor.tempo(0, 500000).tempo(480, 250000).end();  // 0.5 s, then 0.25 s a quarter
  melody.name("Tune").on(0, 2, 70).off(960, 2, 70).on(0, 2, 72).off(480, 2, 72).end();
  Read r = read(smfb::file(1, 480, {conductor, melody}));
  ASSERT_TRUE(r.r.ok);
  EXPECT_EQ(show(r.notes), (std::vector<std::string>{"2:70@0-750", "2:72@750-1000"}));
  EXPECT_EQ(r.r.song.track_names, (std::vector<std::string>{"", "Tune"}));
}

TEST(Reader, InstrumentNamesAndTheTicksOfLyricsAndTextsAreKept) {
  // A karaoke file's header texts start with '@'; its words are text
  // events, others' lyric events; the first instrument name counts.
  Track words, lead;
  words.meta(0, 0x01, "@KMIDI KARAOKE FILE").meta(0, 0x01, "@TSong").meta(96, 0x01, "Twin");
  words.meta(48, 0x01, "kle").meta(0, 0x01, "").end();
  lead.name("Lead").meta(0, 0x04, "Flute").meta(0, 0x04, "Piccolo");
  lead.on(0, 1, 60).meta(0, 0x05, "la").off(96, 1, 60).meta(0, 0x05, "da").end();
  Read r = read(smfb::file(1, 96, {words, lead}));
  ASSERT_TRUE(r.r.ok);
  EXPECT_EQ(r.r.song.track_names, (std::vector<std::string>{"", "Lead"}));
  EXPECT_EQ(r.r.song.track_instruments, (std::vector<std::string>{"", "Flute"}));
  EXPECT_EQ(r.r.song.lyrics, (std::vector<uint64_t>{0, 96}));
  EXPECT_EQ(r.r.song.texts, (std::vector<uint64_t>{96, 144}));
  EXPECT_TRUE(r.r.song.karaoke);
  // Without an '@' header the texts are kept, and the file is no karaoke.
  Track plain;
  plain.meta(0, 0x01, "Moderato").meta(96, 0x01, "pp").end();
  Read p = read(smfb::file(0, 96, {plain}));
  ASSERT_TRUE(p.r.ok);
  EXPECT_EQ(p.r.song.texts, (std::vector<uint64_t>{0, 96}));
  EXPECT_FALSE(p.r.song.karaoke);
}

TEST(Reader, FormatTwoTracksFollowOneAnother) {
  Track a, b;
  a.on(0, 1, 60).off(480, 1, 60).end(480);
  b.on(0, 1, 62).off(480, 1, 62).end();
  Read r = read(smfb::file(2, 480, {a, b}));
  ASSERT_TRUE(r.r.ok);
  EXPECT_EQ(show(r.notes), (std::vector<std::string>{"1:60@0-500", "1:62@1000-1500"}));
}

TEST(Reader, SmpteDivisionIsRealTime) {
  Track t;
  t.tempo(0, 1000000).on(250, 3, 60).off(500, 3, 60).end();  // the tempo does not count
  // 25 frames a second, 40 ticks a frame: 1000 ticks a second.
  Read r = read(smfb::file(0, (0x100 - 25) << 8 | 40, {t}));
  ASSERT_TRUE(r.r.ok);
  EXPECT_EQ(show(r.notes), (std::vector<std::string>{"3:60@250-750"}));
  // 29 stands for 29.97 frames a second.
  Read d = read(smfb::file(0, (0x100 - 29) << 8 | 100, {t}));
  EXPECT_NEAR(d.notes.at(0).end, 750.0 * 1001.0 / 3000000.0, 1e-12);
}

TEST(Reader, SysexMetaUnknownChunksAndRmidAreSkippedOrUnwrapped) {
  Track t;
  t.running = true;
  t.sysex(0, std::string("\x7E\x7F\x09\x01\xF7", 5))
      .meta(0, 0x7F, std::string(200, '\x90'))
      .on(0, 1, 60)
      .sysex(10, std::string("\x43\x10\xF7", 3))
      .channel(0, 0x90, 60, 0)  // sysex cancels running status: written again
      .end();
  std::string smf = smfb::file(0, 96, {t});
  std::string with_chunk = smf.substr(0, 14) + smfb::chunk("XFIH", std::string(50, 'x')) + smf.substr(14);
  for (const std::string &bytes : {smf, with_chunk, smfb::rmid(smf)}) {
    Read r = read(bytes);
    ASSERT_TRUE(r.r.ok) << r.r.error;
    EXPECT_EQ(show(r.notes), (std::vector<std::string>{"1:60@0-52"}));
    EXPECT_EQ(r.r.song.damage, 0u);
  }
}

TEST(Reader, OverlapsOnOneKeyAndNotesLeftSounding) {
  Track t;
  // A second Note On on a sounding key ends the first there; a note that
  // is never released ends with its track.
  t.on(0, 1, 60).on(240, 1, 60).off(240, 1, 60).on(0, 1, 64).end(480);
  Read r = read(smfb::file(0, 480, {t}));
  EXPECT_EQ(show(r.notes), (std::vector<std::string>{"1:60@0-250", "1:60@250-500", "1:64@500-1000"}));
}

TEST(Reader, AReleaseWrittenAfterTheRepeatedNoteAtItsTickIsTheOldNotes) {
  Track t;
  // 60 again at 250 ms with its Note On before the old note's Note Off;
  // then a plain repeat, the release first.
  t.on(0, 1, 60).on(240, 1, 60).off(0, 1, 60).off(240, 1, 60).on(0, 1, 60).off(240, 1, 60).end();
  Read r = read(smfb::file(0, 480, {t}));
  EXPECT_EQ(show(r.notes), (std::vector<std::string>{"1:60@0-250", "1:60@250-500", "1:60@500-750"}));
}

TEST(Reader, NotesAreOrderedByChannelThenTickThenKeyFromTheHighest) {
  // Channel 2: a triad and a cluster of 20 keys, each written from its
  // lowest note up. Channel 1 on two tracks: the second's notes fall
  // between the first's, and both strike key 62 at 500 ms, for different
  // lengths (the first track's first).
  Track a, b, c;
  a.on(0, 2, 48).on(0, 2, 52).on(0, 2, 55).off(480, 2, 48).off(0, 2, 52).off(0, 2, 55);
  for (int k = 60; k < 80; k++)
    a.on(0, 2, k);
  a.off(480, 2, 60);
  for (int k = 61; k < 80; k++)
    a.off(0, 2, k);
  b.on(0, 1, 60).off(480, 1, 60).on(0, 1, 62).off(480, 1, 62);
  c.on(240, 1, 70).on(0, 1, 72).off(240, 1, 70).off(0, 1, 72).on(0, 1, 62).off(240, 1, 62);
  Read r = read(smfb::file(1, 480, {a.end(), b.end(), c.end()}));
  ASSERT_TRUE(r.r.ok) << r.r.error;
  std::vector<std::string> want = {"1:60@0-500",    "1:72@250-500", "1:70@250-500",
                                   "1:62@500-1000", "1:62@500-750", "2:55@0-500",
                                   "2:52@0-500",    "2:48@0-500"};
  for (int k = 79; k >= 60; k--)
    want.push_back("2:" + std::to_string(k) + "@500-1000");
  EXPECT_EQ(show(r.notes), want);
}

struct DamageCase {
  const char *what;
  std::string track_bytes;  // after a first note at tick 0
  unsigned damage;
  bool fix_length;          // false: the chunk's length says 1000 bytes
};

TEST(Reader, DamageIsReadAsFarAsItGoesAndNamed) {
  const std::string note("\x00\x90\x3C\x40\x60\x80\x3C\x00", 8);  // 1:60 from 0 to 96 ticks
  std::vector<DamageCase> cases = {
      {"no end of track", note, prep::DAMAGE_NO_END_OF_TRACK, true},
      {"length past the end", note + std::string("\x00\xFF\x2F\x00", 4), prep::DAMAGE_TRACK_PAST_END, false},
      {"five-byte number", note + std::string("\x81\x81\x81\x81\x01\x90\x3E\x40", 8),
       prep::DAMAGE_LONG_VLQ | prep::DAMAGE_NO_END_OF_TRACK, true},
      {"data byte without status",
       std::string("\x00\x3C\x40", 3) + note + std::string("\x00\xFF\x2F\x00", 4),
       prep::DAMAGE_NO_RUNNING_STATUS, true},
  };
  for (const DamageCase &c : cases) {
    std::string smf = smfb::file(0, 96, {Track{c.track_bytes}});
    if (!c.fix_length)
      smf.replace(18, 4, smfb::be(1000, 4));
    Read r = read(smf);
    ASSERT_TRUE(r.r.ok) << c.what;
    EXPECT_EQ(r.r.song.damage, c.damage) << c.what;
    ASSERT_FALSE(r.notes.empty()) << c.what;
    EXPECT_EQ(show(r.notes).front(), "1:60@0-500") << c.what;
  }
}

TEST(Reader, WhatIsNoMidiFileIsAnError) {
  Track t;
  t.on(0, 1, 60).end(10);
  std::string good = smfb::file(0, 96, {t});
  struct Bad {
    std::string bytes;
    std::string why;
  } cases[] = {
      {"", "the file is empty"},
      {"hello, world", "not a standard MIDI file (no MThd header)"},
      {good.substr(0, 13), "not a standard MIDI file (no MThd header)"},
      {std::string("MThd\0\0\0\x02\0\0", 10) + good.substr(10), "not a standard MIDI file (its header is too short)"},
      {good.substr(0, 14), "no track in the MIDI file"},
      {good.substr(0, 8) + std::string("\0\x03", 2) + good.substr(10), "unknown MIDI file format 3"},
      {good.substr(0, 12) + std::string("\0\0", 2) + good.substr(14), "the header gives no time division"},
      {good.substr(0, 12) + std::string("\xE6\x04", 2) + good.substr(14), "unknown SMPTE frame rate in the header"},
      {std::string("RIFF\x04\0\0\0RMID", 12), "a RIFF RMID file with no MIDI data in it"},
  };
  for (const Bad &b : cases) {
    Read r = read(b.bytes);
    EXPECT_FALSE(r.r.ok);
    EXPECT_EQ(r.r.error, b.why);
  }
}

}  // namespace

namespace {

TEST(Tempo, WalkingTheMapGivesWhatSearchingGives) {
  std::vector<prep::TempoChange> changes;
  for (uint64_t t = 0; t < 5000; t += 37)
    changes.push_back({t * 3, (uint32_t)(200000 + (t * 7919) % 600000)});
  prep::TempoMap map(96, changes);
  size_t hint = 0;
  uint64_t tick = 0;
  for (int i = 0; i < 20000; i++) {
    // Mostly forward, sometimes far back, as note ends come.
    tick = i % 50 == 0 ? tick / 3 : tick + (uint64_t)(i % 7) * 5;
    ASSERT_EQ(map.seconds(tick, &hint), map.seconds(tick)) << tick;
  }
}

}  // namespace
