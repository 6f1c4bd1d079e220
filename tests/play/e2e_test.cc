// midibas-play end to end: the built program in a fresh folder, its
// messages and files byte for byte, its sound measured by numpy, and the
// Windows build's WAV files against the Linux build's.
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "harness.h"
#include "judges.h"
#include "listings.h"
#include "table.h"

namespace {

using harness::crlf;
using harness::Result;
using listings::line300;
using listings::Pairs;

// The highest notes of the pitch table, a rest, and the lowest notes.
const Pairs TOP = {{4030, 25}, {4034, 25}, {4037, 25}, {4041, 25},
                   {4044, 25}, {4047, 25}, {4095, 3}};

// Pitches across the whole range, the last audible ones at 44100 Hz and
// the first silent one.
Pairs wide() {
  // Pitches 0, 97, ..., 4074 (43 values), with durations from 20 to 36. At 195312.5 / (4096 - p)
  // Hz, 4087 plays about 21701 Hz, below the 22050 Hz limit at 44100, while 4088 plays about 24414
  // Hz, above it. 4047 and 110 are the top and bottom table entries, and 4095 is a rest.
  Pairs p;
  for (int pitch = 0; pitch < 4096; pitch += 97)
    p.push_back({pitch, 20 + pitch % 17});
  for (int pitch : {4087, 4088, 4095, 4047, 110})
    p.push_back({pitch, 12});
  return p;
}

// 6000 pairs over the whole pitch table, every fourth a rest.
std::string long_piece() {
  Pairs p;
  // Durations cycle from 1 to 9, and the table index advances with k, wrapping at NOTES.
  for (int k = 0; k < 6000; k++)
    p.push_back({k % 4 == 3 ? 4095 : (int)SOUND[k % NOTES], 1 + k % 9});
  return listings::make(p);
}

class Play : public harness::Sandbox {
protected:
  // The built midibas-play runs in the sandbox folder.
  Result play(const std::vector<std::string> &args, const harness::Options &o = {}) const {
    return run("midibas-play", args, o);
  }

  // The measurement script on a WAV file and its listing; its report, and
  // whether everything held.
  bool measure(const std::string &wav, const std::string &listing, const std::string &unit,
               long rate, int alias_from, std::string *report) const {
    // The paths go in single quotes. The result holds only if the judge runs and its report
    // contains " 0 failed".
    std::string cmd = "/usr/bin/python3 " PLAY_MEASURE " '" + path(wav) + "' '" + path(listing) +
                      "' " + unit + " " + std::to_string(rate);
    // 0 leaves out --alias-from altogether.
    if (alias_from > 0)
      cmd += " --alias-from " + std::to_string(alias_from);
    return harness::run_judge(cmd, report) && report->find(" 0 failed") != std::string::npos;
  }

  // Renders a listing with the arguments given and measures the result.
  void render_and_measure(const std::string &listing, const std::string &unit, long rate,
                          int alias_from) {
    put("tune.txt", listing);
    // With -q the summary is silenced, so stderr must stay empty. The WAV is named after the
    // listing, tune.wav.
    Result r = play({"-q", "-u", unit, "-r", std::to_string(rate), "tune.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string report;
    EXPECT_TRUE(measure("tune.wav", "tune.txt", unit, rate, alias_from, &report)) << report;
    // The report goes to the test log, so the measurements show even when they pass.
    std::printf("%s", report.c_str());
  }

  // midibas's listing of the bundled tune, made in the folder.
  void convert_ode() {
    put("ode-to-joy.mid", harness::slurp(MIDIBAS_EXAMPLES "/ode-to-joy.mid"));
    harness::Options in;
    // midibas waits for a line before it ends, so its input carries one newline.
    in.input = "\n";
    Result r = run("midibas", {"ode-to-joy.mid"}, in);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(exists("tvcsound.txt"));
  }
};

// The sound is measured on the Linux build; PlayOnWindows compares the
// Windows build's bytes with it.
class PlayOnLinux : public Play {};
class PlayOnWindows : public Play {};

// Each refusal exits with 1 and writes one stderr line and nothing to stdout. The older
// tvcsound.wav stays untouched, and no other file appears.
TEST_F(Play, RefusesBadListings) {
  const std::string bad_line = "midibas-play: tvcsound.txt line 300: ";
  struct Case {
    std::string listing;
    std::string err;
  } cases[] = {
      {"", "midibas-play: tvcsound.txt: no DATA line"},
      {ROUTINE, "midibas-play: tvcsound.txt: no DATA line"},
      {std::string(ROUTINE) + "300 data 3349,1",
       "midibas-play: tvcsound.txt: no complete DATA line: the listing is cut short"},
      {line300("3349,1O,-1,-1"), bad_line + "\"1O\" is not a whole number"},
      {line300("4096,10,-1,-1"), bad_line + "pitch \"4096\" is outside 0 to 4095"},
      {line300("-5,10,-1,-1"), bad_line + "pitch \"-5\" is outside 0 to 4095"},
      {line300("3349,0,-1,-1"), bad_line + "duration \"0\" is outside 1 to 65535"},
      {line300("3349,65536,-1,-1"), bad_line + "duration \"65536\" is outside 1 to 65535"},
      {line300("3349,10,3349,-1,-1"),
       bad_line + "\"-1\" stands where a duration belongs: an odd number of items before the end"},
      {listings::make(Pairs(19, {3349, 10}), false) + "310 data 3349,-1,-1\r\n",
       "midibas-play: tvcsound.txt line 310: \"-1\" stands where a duration belongs: an odd "
       "number of items before the end"},
      {line300("3349,10,3349"),
       bad_line + "pitch \"3349\" has no duration: an odd number of items"},
  };
  for (const Case &c : cases) {
    put("tvcsound.txt", c.listing);
    put("tvcsound.wav", "an older rendering");
    // Without arguments, the program reads tvcsound.txt and writes tvcsound.wav.
    Result r = play({});
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.err, c.err + "\r\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(get("tvcsound.wav"), "an older rendering") << c.err;
    EXPECT_EQ(files(), (std::vector<std::string>{"tvcsound.txt", "tvcsound.wav"})) << c.err;
  }
}

TEST_F(Play, RefusesWhatItCannotReadOrWrite) {
  Result r = play({});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "midibas-play: cannot read tvcsound.txt: no such file or folder\r\n");
  EXPECT_TRUE(files().empty());

  put("tvcsound.txt", line300("3349,1,-1,-1"));
  r = play({"tvcsound.txt", "no-folder/out.wav"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "midibas-play: cannot write no-folder/out.wav: no such file or folder\r\n");
  EXPECT_EQ(files(), std::vector<std::string>{"tvcsound.txt"});

  // 20 pairs of 65539 units of a second at 192 kHz: 2.5e11 samples.
  put("long.txt", listings::make(Pairs(20, {3349, 65535})));
  r = play({"-u", "1000", "-r", "192000", "long.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "midibas-play: the tune lasts 21846:20, more than a WAV file holds at this "
                   "rate\r\n");
  EXPECT_FALSE(exists("long.wav"));

  // A listing named .wav would be its own default WAV file.
  put("song.wav", line300("3349,1,-1,-1"));
  r = play({"song.wav"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "midibas-play: song.wav is the listing itself; name another WAV file\r\n");
  // The refused listing keeps its contents.
  EXPECT_EQ(get("song.wav"), line300("3349,1,-1,-1"));
}

// wine's prefix belongs to the user running the tests: file modes are
// tried on the Linux build.
TEST_F(PlayOnLinux, PermissionsAsAnOrdinaryUser) {
  // Running as an ordinary user makes the permission bits apply.
  if (!harness::ordinary_user_available())
    GTEST_SKIP() << "no ordinary user to run as";
  harness::Options user;
  user.as_user = true;
  put("tvcsound.txt", line300("3349,1,-1,-1"));
  // Mode 0 takes away every permission, so the open fails with "permission denied".
  chmod(path("tvcsound.txt").c_str(), 0);
  Result r = play({}, user);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "midibas-play: cannot read tvcsound.txt: permission denied\r\n");

  // A folder the user cannot write to: the old WAV file stays.
  chmod(path("tvcsound.txt").c_str(), 0644);
  put("tvcsound.wav", "an older rendering");
  // 0755 gives users other than the owner no write permission on the folder.
  chmod(dir.c_str(), 0755);
  r = play({}, user);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "midibas-play: cannot write tvcsound.wav: permission denied\r\n");
  EXPECT_EQ(get("tvcsound.wav"), "an older rendering");
  EXPECT_EQ(files(), (std::vector<std::string>{"tvcsound.txt", "tvcsound.wav"}));
}

// Each usage error exits with 2 after two stderr lines: the fault, then a pointer to --help. No
// file is written.
TEST_F(Play, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    const char *err;
  } cases[] = {
      {{"-x"}, "unknown option -x"},
      {{"--unit", "0"}, "--unit takes milliseconds from 1 to 1000, not \"0\""},
      {{"-r", "200000"}, "--rate takes 8000 to 192000 samples a second, not \"200000\""},
      {{"a", "b", "c"}, "too many arguments: LISTING and WAV at most"},
  };
  put("tvcsound.txt", line300("3349,1,-1,-1"));
  for (const Case &c : cases) {
    Result r = play(c.args);
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.err, crlf({std::string("midibas-play: ") + c.err,
                           "midibas-play: see midibas-play --help"}));
    EXPECT_EQ(files(), std::vector<std::string>{"tvcsound.txt"});
  }
}

TEST_F(Play, HelpAndVersion) {
  Result r = play({"--help"});
  EXPECT_EQ(r.status, 0);
  // rfind from position 0 is a starts-with test.
  EXPECT_EQ(r.out.rfind("usage: midibas-play [OPTIONS] [LISTING [WAV]]\r\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("  -u, --unit MS"), std::string::npos);
  // The first LF comes straight after the first CR, so the help text ends its lines with CR LF.
  EXPECT_EQ(r.out.find('\n'), r.out.find("\r\n") + 1);
  r = play({"-V"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("midibas-play 1.", 0), 0u) << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - 2), "\r\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(Play, SummaryAndNames) {
  // 3 pairs: (10 + 4) + (2 + 4) + (30 + 4) units of 20 ms = 1.08 s.
  put("tvcsound.txt", line300("3503,10,4095,2,3349,30,-1,-1"));
  Result r = play({});
  EXPECT_EQ(r.status, 0);
  // 1.08 s is shown as 0:01.
  EXPECT_EQ(r.err, "midibas-play: 3 pairs, 2 notes, 1 rest, 0:01 -> tvcsound.wav\r\n");
  EXPECT_EQ(r.out, "");
  std::string wav = get("tvcsound.wav");
  // 1.08 * 44100 = 47628 samples at two bytes each, after a 44-byte header.
  EXPECT_EQ(wav.size(), 44u + 2 * 47628);  // 1.08 s at 44100 Hz

  r = play({"-q", "--unit", "100", "tvcsound.txt", "slow.wav"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // With 100 ms units, the 54 units last 5.4 s: 5.4 * 44100 = 238140 samples.
  EXPECT_EQ(get("slow.wav").size(), 44u + 2 * 238140);  // 5.4 s
  EXPECT_EQ(files(), (std::vector<std::string>{"slow.wav", "tvcsound.txt", "tvcsound.wav"}));
}

TEST_F(Play, CutShortListingPlaysItsWholeLines) {
  std::string whole = listings::make(Pairs(60, {3503, 9}));
  put("tvcsound.txt", whole.substr(0, 512));
  Result r = play({});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, crlf({"midibas-play: warning: tvcsound.txt is cut short (no -1 ends it): "
                         "playing its complete lines, up to line 310",
                         "midibas-play: 38 pairs, 38 notes, 0 rests, 0:10 -> tvcsound.wav"}));
  // Each pair lasts 9 + 4 = 13 units of 20 ms, and 20 ms is 882 samples at 44100. The 38 pairs
  // last 9.88 s, shown as 0:10.
  EXPECT_EQ(get("tvcsound.wav").size(), 44u + 2 * 38 * 13 * 882);
}

TEST_F(PlayOnLinux, MeasuredHighestNotes) {
  REQUIRE_JUDGE(Numpy);
  render_and_measure(listings::make(TOP), "20", 44100, 4030);
}

TEST_F(PlayOnLinux, MeasuredAcrossTheRange) {
  REQUIRE_JUDGE(Numpy);
  render_and_measure(listings::make(wide()), "12.5", 44100, 4030);
}

TEST_F(PlayOnLinux, MeasuredAtOtherRates) {
  REQUIRE_JUDGE(Numpy);
  // SCOPED_TRACE labels any failure with its rate.
  for (long rate : {8000L, 22050L, 192000L}) {
    SCOPED_TRACE(rate);
    render_and_measure(listings::make(wide()), "7.5", rate, 4030);
  }
}

TEST_F(Play, ChainFromMidibas) {
  convert_ode();
  Result r = play({"-q"});
  ASSERT_EQ(r.status, 0) << r.err;
  // On Windows the Linux build renders the same listing, and the two WAV files are compared byte
  // for byte. The numpy measurement runs only on Linux.
  if (harness::windows()) {
    // The same bytes as the Linux build's for midibas's own listing.
    ASSERT_EQ(run_linux("midibas-play", {"-q", "tvcsound.txt", "linux.wav"}).status, 0);
    EXPECT_TRUE(get("tvcsound.wav") == get("linux.wav"));
    return;
  }
  REQUIRE_JUDGE(Numpy);
  std::string report;
  EXPECT_TRUE(measure("tvcsound.wav", "tvcsound.txt", "20", 44100, 4000, &report)) << report;
}

TEST_F(Play, ChainCutAt512Bytes) {
  convert_ode();
  std::string listing = get("tvcsound.txt");
  // The converter's own listing is cut at 512 bytes, as a failed midibas run leaves it.
  put("tvcsound.txt", listing.substr(0, 512));
  Result r = play({});
  ASSERT_EQ(r.status, 0) << r.err;
  // Two whole DATA lines: 19 notes and their rests.
  EXPECT_EQ(r.err, crlf({"midibas-play: warning: tvcsound.txt is cut short (no -1 ends it): "
                         "playing its complete lines, up to line 310",
                         "midibas-play: 38 pairs, 19 notes, 19 rests, 0:07 -> tvcsound.wav"}));
  if (harness::windows())
    return;
  REQUIRE_JUDGE(Numpy);
  std::string report;
  EXPECT_TRUE(measure("tvcsound.wav", "tvcsound.txt", "20", 44100, 0, &report)) << report;
}

TEST_F(PlayOnWindows, SameBytesAsLinux) {
  struct Case {
    std::string listing;
    std::vector<std::string> args;
  } cases[] = {
      {listings::make(TOP), {"-r", "48000"}},
      {listings::make(wide()), {"-u", "12.5", "-r", "192000"}},
      {long_piece(), {"-u", "3.3", "-r", "8000"}},
  };
  for (const Case &c : cases) {
    put("tune.txt", c.listing);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-q", "tune.txt"});
    ASSERT_EQ(play(args).status, 0);
    args.back() = "tune.txt";
    // The Linux build writes linux.wav into the same folder, so both files can be read there.
    args.push_back("linux.wav");
    ASSERT_EQ(run_linux("midibas-play", args).status, 0);
    std::string a = get("tune.wav"), b = get("linux.wav");
    // A WAV file longer than its header shows that sound was rendered.
    EXPECT_GT(a.size(), 44u);
    EXPECT_TRUE(a == b) << "the Windows build's WAV differs from the Linux build's";
  }
}

}  // namespace
