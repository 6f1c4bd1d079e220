// midibas-tape --side end to end: every listing's tape file beside it as a
// lone run writes it, the side's tape sound cut at its index and decoded by
// an independent reader (decode.py, numpy), the refusals, and the Windows
// build's files against the Linux build's.
#include <stdio.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "../play/listings.h"
#include "harness.h"
#include "judges.h"

namespace {

using harness::crlf;
using harness::Result;
using listings::line300;
using listings::Pairs;

const char OLD[] = "an older file";

// n pairs of one note, as midibas writes them.
std::string pairs_listing(size_t n, int pitch = 3349) {
  return listings::make(Pairs(n, {pitch, 10}));
}

// Three tunes of different lengths, named as their names on the tape.
struct Tune {
  const char *name;
  std::string listing;
};
const std::vector<Tune> &tunes() {
  static const std::vector<Tune> t = {
      {"WALTZ", pairs_listing(40, 3503)},
      {"MARCH", line300("3349,10,4095,4,3598,33,4095,3,-1,-1")},
      {"RAG", pairs_listing(700, 3723)},
  };
  return t;
}

// The side's line: "midibas-tape: side.wav: 3 programs, 4:12 of tape: 0:00
// WALTZ, ...", and its parts.
struct SideLine {
  bool ok = false;
  int programs = 0;
  long seconds = 0;
  std::vector<std::pair<long, std::string>> index;
};

long clock_seconds(const std::string &m_ss) {
  size_t colon = m_ss.find(':');
  return std::stol(m_ss.substr(0, colon)) * 60 + std::stol(m_ss.substr(colon + 1));
}

SideLine side_line(const std::string &line, const std::string &wav) {
  SideLine s;
  std::smatch m;
  static const std::regex form("midibas-tape: (\\S+): (\\d+) programs?, (\\d+:\\d\\d) of tape: (.*)");
  if (!std::regex_match(line, m, form) || m[1] != wav)
    return s;
  s.programs = std::stoi(m[2]);
  s.seconds = clock_seconds(m[3]);
  static const std::regex entry("(\\d+:\\d\\d) ([A-Z0-9]{1,10})(, |$)");
  std::string rest = m[4];
  for (std::sregex_iterator i(rest.begin(), rest.end(), entry), end; i != end; ++i)
    s.index.push_back({clock_seconds((*i)[1]), (*i)[2]});
  s.ok = (int)s.index.size() == s.programs;
  return s;
}

std::vector<std::string> split_lines(const std::string &err) {
  std::vector<std::string> out;
  for (size_t at = 0; at < err.size();) {
    size_t end = err.find("\r\n", at);
    if (end == std::string::npos)
      end = err.size();
    out.push_back(err.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

class Side : public harness::Sandbox {
protected:
  Result tape(const std::vector<std::string> &args) const { return run("midibas-tape", args); }

  // The tunes as NAME.txt, and their names as the side's operands.
  std::vector<std::string> put_tunes(const std::vector<Tune> &list) const {
    std::vector<std::string> names;
    for (const Tune &t : list) {
      put(std::string(t.name) + ".txt", t.listing);
      names.push_back(std::string(t.name) + ".txt");
    }
    return names;
  }

  // What a lone run writes and says for the listing: its tape file and
  // its lines.
  Result alone(const std::string &listing, const std::vector<std::string> &more,
               std::string *cas) const {
    std::vector<std::string> args = more;
    args.insert(args.end(), {listing, "alone.cas"});
    Result r = tape(args);
    *cas = get("alone.cas");
    remove(path("alone.cas").c_str());
    return r;
  }
};

class SideOnLinux : public Side {
protected:
  // decode.py --side on the side's WAV; true when every check held.
  bool decode_side(const std::string &gap, const std::string &line,
                   const std::vector<Tune> &list, std::string *report) const {
    std::string command = "/usr/bin/python3 " TAPE_DECODE " --side '" + path("side.wav") + "' " +
                          gap + " '" + line + "'";
    for (const Tune &t : list)
      command += " '" + path(std::string(t.name) + ".cas") + "' " + t.name;
    return harness::run_judge(command, report) && report->find(" 0 failed") != std::string::npos;
  }
};

class SideOnWindows : public Side {};

// Each tape file is what a lone run writes; each program's line is a lone
// run's, its warning after it; the side's line last. A side has no memory
// limit: three programs that each fit the 32K model, 74 KB together, and a
// program too long for either model still goes on it.
TEST_F(Side, EveryProgramAsALoneRunThenTheSide) {
  std::vector<Tune> list = tunes();
  list.push_back({"BIG", pairs_listing(5100)});
  list.push_back({"FILL1", pairs_listing(2950)});
  list.push_back({"FILL2", pairs_listing(2950, 3400)});
  for (const std::vector<std::string> &more :
       {std::vector<std::string>{}, {"--autorun", "-r", "22050"}}) {
    SCOPED_TRACE(more.size());
    std::vector<std::string> operands = put_tunes(list);
    std::vector<std::string> want_err;
    std::vector<std::string> want_cas;
    for (const std::string &listing : operands) {
      std::string cas;
      Result lone = alone(listing, more, &cas);
      ASSERT_EQ(lone.status, 0) << lone.err;
      std::string lines = lone.err;
      for (size_t at; (at = lines.find("alone.cas")) != std::string::npos;)
        lines.replace(at, 9, listing.substr(0, listing.size() - 4) + ".cas");
      for (const std::string &l : split_lines(lines))
        want_err.push_back(l);
      want_cas.push_back(cas);
    }
    std::vector<std::string> args = {"--side", "side.wav"};
    args.insert(args.end(), more.begin(), more.end());
    args.insert(args.end(), operands.begin(), operands.end());
    Result r = tape(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    std::vector<std::string> err = split_lines(r.err);
    ASSERT_EQ(err.size(), want_err.size() + 1) << r.err;
    EXPECT_EQ(std::vector<std::string>(err.begin(), err.end() - 1), want_err);
    EXPECT_NE(r.err.find("warning: the machine cannot hold a program of"), std::string::npos);
    SideLine line = side_line(err.back(), "side.wav");
    ASSERT_TRUE(line.ok) << err.back();
    EXPECT_EQ(line.programs, 6);
    for (size_t k = 0; k < list.size(); k++) {
      EXPECT_EQ(line.index[k].second, list[k].name);
      EXPECT_EQ(get(std::string(list[k].name) + ".cas"), want_cas[k]) << list[k].name;
    }
    EXPECT_EQ(line.index[0].first, 0);
    std::string wav = get("side.wav");
    ASSERT_GT(wav.size(), 44u);
    // 16-bit mono at the rate asked, as long as the side's line says.
    long rate = more.empty() ? 44100 : 22050;
    EXPECT_EQ((unsigned char)wav[24] | (unsigned char)wav[25] << 8 | (unsigned char)wav[26] << 16,
              rate);
    double seconds = (double)(wav.size() - 44) / 2 / (double)rate;
    EXPECT_NEAR(seconds, (double)line.seconds, 0.5);
    std::vector<std::string> want_files = {"side.wav"};
    for (const Tune &t : list) {
      want_files.push_back(std::string(t.name) + ".cas");
      want_files.push_back(std::string(t.name) + ".txt");
    }
    std::sort(want_files.begin(), want_files.end());
    EXPECT_EQ(files(), want_files);
  }
  // Quiet: no line but the warning, the same files.
  std::string before = get("side.wav");
  Result q = tape({"-q", "-s", "side.wav", "--autorun", "-r", "22050", "WALTZ.txt", "MARCH.txt",
                   "RAG.txt", "BIG.txt", "FILL1.txt", "FILL2.txt"});
  EXPECT_EQ(q.status, 0);
  EXPECT_EQ(split_lines(q.err).size(), 1u) << q.err;
  EXPECT_EQ(q.err.find("midibas-tape: warning: the machine cannot hold"), 0u) << q.err;
  EXPECT_TRUE(get("side.wav") == before);
}

TEST_F(Side, OneProgramIsASide) {
  put("TUNE.txt", tunes()[1].listing);
  Result r = tape({"-s", "one.wav", "--gap", "60", "TUNE.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, crlf({"midibas-tape: 9 lines, 152 bytes of program, fits the 32K model -> "
                         "TUNE.cas",
                         "midibas-tape: one.wav: 1 program, 0:11 of tape: 0:00 TUNE"}));
  // No gap after the last program: the same sound as the lone tape's.
  ASSERT_EQ(tape({"-q", "-w", "lone.wav", "TUNE.txt", "lone.cas"}).status, 0);
  EXPECT_TRUE(get("one.wav") == get("lone.wav"));
}

// Cut at the index's times, the side decodes into the programs of the
// tape files, each one where the lengths of those before it and the gaps
// put it; each listing's lone tape sound decodes into the same program.
TEST_F(SideOnLinux, CutAtTheIndexDecodesIntoEachProgram) {
  REQUIRE_JUDGE(Numpy);
  struct Case {
    long rate;
    const char *gap;
  } cases[] = {{44100, ""}, {22050, "0.5"}, {96000, "7.25"}, {48000, "60"}};
  const std::vector<Tune> &list = tunes();
  std::vector<std::string> operands = put_tunes(list);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rate);
    std::vector<std::string> args = {"-s", "side.wav", "-r", std::to_string(c.rate)};
    if (*c.gap)
      args.insert(args.end(), {"--gap", c.gap});
    args.insert(args.end(), operands.begin(), operands.end());
    Result r = tape(args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string line = split_lines(r.err).back();
    std::string report;
    EXPECT_TRUE(decode_side(*c.gap ? c.gap : "2", line, list, &report)) << report;
    for (const Tune &t : list) {
      std::string name = t.name;
      ASSERT_EQ(tape({"-q", "-w", "lone.wav", "-r", std::to_string(c.rate), name + ".txt",
                      "lone.cas"})
                    .status,
                0);
      EXPECT_TRUE(get("lone.cas") == get(name + ".cas"));
      std::string lone;
      EXPECT_TRUE(harness::run_judge("/usr/bin/python3 " TAPE_DECODE " '" + path("lone.wav") +
                                         "' '" + path(name + ".cas") + "' " + name,
                                     &lone) &&
                  lone.find(" 0 failed") != std::string::npos)
          << lone;
    }
  }
}

// The judge can fail: a side with a damaged program, one whose gap is not
// the one given, and an index whose order is not the tapes'.
TEST_F(SideOnLinux, TheDecoderCatchesABadSide) {
  REQUIRE_JUDGE(Numpy);
  const std::vector<Tune> &list = tunes();
  std::vector<std::string> operands = put_tunes(list);
  std::vector<std::string> args = {"-s", "side.wav"};
  args.insert(args.end(), operands.begin(), operands.end());
  Result r = tape(args);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string line = split_lines(r.err).back();
  SideLine parts = side_line(line, "side.wav");
  ASSERT_TRUE(parts.ok);
  std::string report;
  ASSERT_TRUE(decode_side("2", line, list, &report)) << report;

  EXPECT_FALSE(decode_side("3", line, list, &report)) << report;
  EXPECT_NE(report.find("FAILED: 1 s of silence first"), std::string::npos) << report;
  std::vector<Tune> swapped = {list[1], list[0], list[2]};
  EXPECT_FALSE(decode_side("2", line, swapped, &report)) << report;
  EXPECT_NE(report.find("FAILED: program 1 named WALTZ in the index, MARCH on its tape"),
            std::string::npos)
      << report;

  // Two cycles of MARCH's data block silenced: a quarter second before the
  // last second of its sound, which ends a gap and a second before RAG's
  // start.
  std::string wav = get("side.wav");
  size_t rag = 44 + 2 * (size_t)parts.index[2].first * 44100;
  size_t from = rag - 2 * (44100 * 3 + 44100 / 4) - 2 * 44100 / 2;
  ASSERT_GT(from, 44u);
  put("side.wav", wav.replace(from, 80, 80, '\0'));
  EXPECT_FALSE(decode_side("2", line, list, &report)) << report;
  EXPECT_NE(report.find("FAILED: data block"), std::string::npos) << report;
}

// The first bad listing ends the run with its message: nothing is
// written, and the files of an earlier run stay as they were.
TEST_F(Side, RefusesBadSides) {
  const std::string good = tunes()[1].listing;
  const std::string cut = line300("3349,10");
  struct Case {
    std::vector<std::pair<std::string, std::string>> listings;  // file, bytes
    std::vector<std::string> args;
    int status;
    std::vector<std::string> err;
  } cases[] = {
      // Two names on the tape the same, whatever the case and extension.
      {{{"WALTZ.txt", good}, {"waltz.bas", good}},
       {"-s", "side.wav", "WALTZ.txt", "MARCH.txt", "waltz.bas"},
       1,
       {"WALTZ.txt and waltz.bas both give the name WALTZ on the tape; rename one of them"}},
      {{{"WALTZ.txt", good}},
       {"-s", "side.wav", "WALTZ.txt", "WALTZ.txt"},
       1,
       {"WALTZ.txt and WALTZ.txt both give the name WALTZ on the tape; rename one of them"}},
      // Cut to ten: LONGTUNENAME1 and LONGTUNENAME2 are both LONGTUNENA.
      {{{"longtunename1.txt", good}, {"longtunename2.txt", good}},
       {"-s", "side.wav", "longtunename1.txt", "longtunename2.txt"},
       1,
       {"longtunename1.txt and longtunename2.txt both give the name LONGTUNENA on the tape; "
        "rename one of them"}},
      // A bad listing after good ones: its message, nothing written.
      {{{"CUT.txt", cut}},
       {"-s", "side.wav", "WALTZ.txt", "CUT.txt", "MARCH.txt"},
       1,
       {"CUT.txt: cut short after line 300: its DATA never reaches the pair -1,-1, so the "
        "program would stop with an error at its end"}},
      // The first bad one speaks, though a later one cannot even be read.
      {{{"CUT.txt", cut}},
       {"-s", "side.wav", "CUT.txt", "NONE.txt"},
       1,
       {"CUT.txt: cut short after line 300: its DATA never reaches the pair -1,-1, so the "
        "program would stop with an error at its end"}},
      {{},
       {"-s", "side.wav", "WALTZ.txt", "NONE.txt", "MARCH.txt"},
       1,
       {"cannot read NONE.txt: no such file or folder"}},
      {{{"BAD.txt", "10 PRINT\r\n5 END\r\n"}},
       {"-s", "side.wav", "BAD.txt"},
       1,
       {"BAD.txt line 5: the line number does not rise (it follows line 10)"}},
      // Outputs over inputs.
      {{},
       {"-s", "WALTZ.txt", "WALTZ.txt", "MARCH.txt"},
       1,
       {"WALTZ.txt is the listing itself; name another WAV file"}},
      {{},
       {"-s", "MARCH.cas", "WALTZ.txt", "MARCH.txt"},
       1,
       {"MARCH.cas is named for both a tape file and the tape sound"}},
      // Usage errors.
      {{}, {"-s", "side.wav", "-n", "TUNE", "WALTZ.txt"}, 2,
       {"--name does not go with --side: each program's name comes from its file name",
        "see midibas-tape --help"}},
      {{}, {"-s", "side.wav", "WALTZ.txt", "out.cas"}, 2,
       {"--side takes no CAS file (out.cas): each tape file is written beside its listing",
        "see midibas-tape --help"}},
      {{}, {"-s", "side.wav", "WALTZ.txt", "OUT.CAS"}, 2,
       {"--side takes no CAS file (OUT.CAS): each tape file is written beside its listing",
        "see midibas-tape --help"}},
      {{}, {"-s", "side.wav", "-w", "x.wav", "WALTZ.txt"}, 2,
       {"--wav does not go with --side: --side names the tape sound", "see midibas-tape --help"}},
      {{}, {"-s", "side.wav"}, 2, {"--side takes one LISTING or more", "see midibas-tape --help"}},
      {{}, {"--side=", "WALTZ.txt"}, 2, {"--side takes a file name", "see midibas-tape --help"}},
      {{}, {"-s", "side.wav", "WALTZ.txt", ""}, 2, {"an empty file name", "see midibas-tape --help"}},
      {{}, {"--gap", "2", "WALTZ.txt"}, 2, {"--gap goes with --side", "see midibas-tape --help"}},
      {{}, {"-s", "side.wav", "--gap", "0.49", "WALTZ.txt"}, 2,
       {"--gap takes 0.5 to 60 seconds, not \"0.49\"", "see midibas-tape --help"}},
      {{}, {"-s", "side.wav", "--gap=60.01", "WALTZ.txt"}, 2,
       {"--gap takes 0.5 to 60 seconds, not \"60.01\"", "see midibas-tape --help"}},
      {{}, {"-s", "side.wav", "--gap", "2s", "WALTZ.txt"}, 2,
       {"--gap takes 0.5 to 60 seconds, not \"2s\"", "see midibas-tape --help"}},
      {{}, {"-s", "side.wav", "-r", "8000", "WALTZ.txt"}, 2,
       {"--rate takes 22050 to 192000 samples a second, not \"8000\"", "see midibas-tape --help"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.err[0]);
    Sandbox::TearDown();
    Sandbox::SetUp();
    put("WALTZ.txt", tunes()[0].listing);
    put("MARCH.txt", tunes()[1].listing);
    for (const auto &l : c.listings)
      put(l.first, l.second);
    std::vector<std::string> before = files();
    for (const char *old : {"side.wav", "WALTZ.cas", "MARCH.cas"})
      put(old, OLD);
    Result r = tape(c.args);
    EXPECT_EQ(r.status, c.status);
    std::vector<std::string> want;
    for (const std::string &l : c.err)
      want.push_back("midibas-tape: " + l);
    EXPECT_EQ(r.err, crlf(want));
    EXPECT_EQ(r.out, "");
    for (const char *old : {"side.wav", "WALTZ.cas", "MARCH.cas"})
      EXPECT_EQ(get(old), OLD) << old;
    before.insert(before.end(), {"MARCH.cas", "WALTZ.cas", "side.wav"});
    std::sort(before.begin(), before.end());
    EXPECT_EQ(files(), before);
  }
}

// Tiny programs a minute apart: past 30 minutes the side warns, past 2
// hours it is refused before any sound is made. The refused side's length
// follows from the warned one's, each program and gap as long as there
// (names of one length: the same tape each), within the m:ss rounding.
TEST_F(Side, LongSides) {
  std::vector<std::string> operands;
  for (int k = 1; k <= 110; k++) {
    char name[16];
    snprintf(name, sizeof name, "P%03d.txt", k);
    put(name, "10 END\r\n");
    operands.push_back(name);
  }
  std::vector<std::string> args = {"-s", "side.wav", "--gap", "60", "-r", "22050"};
  std::vector<std::string> warned = args;
  warned.insert(warned.end(), operands.begin(), operands.begin() + 27);
  Result r = tape(warned);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> err = split_lines(r.err);
  ASSERT_EQ(err.size(), 27u + 2u);
  SideLine line = side_line(err[27], "side.wav");
  ASSERT_TRUE(line.ok) << err[27];
  EXPECT_GT(line.seconds, 30 * 60);
  char minutes[16];
  snprintf(minutes, sizeof minutes, "%ld:%02ld", line.seconds / 60, line.seconds % 60);
  EXPECT_EQ(err[28], std::string("midibas-tape: warning: side.wav: ") + minutes +
                         " of tape, longer than a side of a C60 cassette (30:00)");
  EXPECT_NEAR((double)(get("side.wav").size() - 44) / 2 / 22050, (double)line.seconds, 0.5);
  // One program and its gap.
  double each = (double)(line.seconds + 60) / 27;
  // 26 programs: under 30 minutes, no warning.
  std::vector<std::string> under = args;
  under.insert(under.end(), operands.begin(), operands.begin() + 26);
  r = tape(under);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(split_lines(r.err).size(), 27u) << r.err;
  EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;

  put("side.wav", OLD);
  std::vector<std::string> refused = args;
  refused.insert(refused.end(), operands.begin(), operands.end());
  for (int k = 1; k <= 26; k++) {
    char name[16];
    snprintf(name, sizeof name, "P%03d.cas", k);
    ASSERT_EQ(remove(path(name).c_str()), 0);
  }
  r = tape(refused);
  EXPECT_EQ(r.status, 1);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(r.err, m,
                               std::regex("midibas-tape: side.wav: (\\d+:\\d\\d) of tape, more "
                                          "than a side takes \\(120:00\\); put the programs on "
                                          "two sides\r\n")))
      << r.err;
  EXPECT_NEAR((double)clock_seconds(m[1]), each * 110 - 60, 3.0);
  EXPECT_EQ(get("side.wav"), OLD);
  EXPECT_FALSE(exists("P001.cas"));
  EXPECT_FALSE(exists("P110.cas"));
}

TEST_F(Side, Help) {
  Result r = tape({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("       midibas-tape --side WAV [OPTIONS] LISTING...\r\n"), std::string::npos);
  EXPECT_NE(r.out.find("  -s, --side WAV"), std::string::npos);
  EXPECT_NE(r.out.find("      --gap SECONDS"), std::string::npos);
}

TEST_F(SideOnWindows, SameBytesAsLinux) {
  std::vector<std::string> operands = put_tunes(tunes());
  for (const std::vector<std::string> &more :
       {std::vector<std::string>{}, {"--autorun", "--gap", "0.75", "-r", "96000"}}) {
    std::vector<std::string> args = {"-s", "side.wav"};
    args.insert(args.end(), more.begin(), more.end());
    args.insert(args.end(), operands.begin(), operands.end());
    Result win = tape(args);
    ASSERT_EQ(win.status, 0) << win.err;
    std::vector<std::string> win_files;
    for (const char *f : {"side.wav", "WALTZ.cas", "MARCH.cas", "RAG.cas"})
      win_files.push_back(get(f));
    Result lin = run_linux("midibas-tape", args);
    ASSERT_EQ(lin.status, 0) << lin.err;
    EXPECT_EQ(win.err, lin.err);
    size_t k = 0;
    for (const char *f : {"side.wav", "WALTZ.cas", "MARCH.cas", "RAG.cas"})
      EXPECT_TRUE(win_files[k++] == get(f)) << f << " differs";
  }
}

}  // namespace
