// End-to-end tests: the built program in a fresh temporary folder, with its
// standard input given, compared on standard output, exit status and
// tvcsound.txt byte for byte.
//
// The same cases run against the Windows program under wine; those that
// exist only on POSIX skip there.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "routine.h"

namespace {

using harness::crlf;
using harness::Options;
using harness::Out;
using harness::Result;
using harness::slurp;
using harness::windows;

// Each test works in the sandbox's fresh folder. listing() reads tvcsound.txt back from it, and
// run() always launches midibas with the given arguments and options.
class E2E : public harness::Sandbox {
protected:
  std::string listing() const { return get("tvcsound.txt"); }

  Result run(const std::vector<std::string> &args, const Options &o = Options()) const {
    return Sandbox::run("midibas", args, o);
  }
};

// Cases that only POSIX has: /dev/stdin, the system's own error numbers,
// RLIMIT_FSIZE. They run against the Linux build only.
class E2EOnLinux : public E2E {};

// Cases that need an ordinary user (file modes): run as one when the tests
// run as root, and skip when none can be had.
class AsUserOnLinux : public E2E {
protected:
  // The sandbox is set up first, then GTEST_SKIP ends the test before its body when the harness
  // has no ordinary user to run as.
  void SetUp() override {
    E2E::SetUp();
    if (!harness::ordinary_user_available())
      GTEST_SKIP() << "no ordinary user to be had";
  }
};

// The head of every run on `name` with the given settings.
std::string head(const std::string &name, unsigned bytes, int transpose = 0, int track = 144) {
  // Every run prints these four lines before the search. track is the status byte searched for,
  // 144 (0x90) unless an argument changes it.
  return crlf({"Open: " + name, "Readed: " + std::to_string(bytes) + " bytes",
               "Transpose: " + std::to_string(transpose),
               "Looking for track (" + std::to_string(track) + ")..."});
}

// The lines n:byte of the search from 21 on, over the given file bytes.
std::string searched(const std::string &bytes, unsigned last) {
  std::string s;
  // Positions at or past the file's size print 0, matching what the program reads past the loaded
  // bytes. Over a 30-byte file, searching up to 30 ends with "30:0".
  for (unsigned p = 21; p <= last; p++)
    s += std::to_string(p) + ":" + std::to_string(p < bytes.size() ? (unsigned char)bytes[p] : 0) + "\r\n";
  return s;
}


// A file whose status byte sits at `at`, followed by the stream bytes.
std::string song(size_t at, const std::string &stream) {
  // The leading 'M' bytes are never 0x90, so the default search first matches at position at; only
  // at 21 or more is that position searched.
  std::string s(at, 'M');
  return s + '\x90' + stream;
}

// n notes of pitch index k (C3 and up), each with delta 10, then End of Track.
std::string notes(unsigned n) {
  std::string s;
  // Pitches cycle through twelve notes upward from 60, so runs of 13 or more notes repeat pitches.
  // Delta 10 gives every note the duration 10 / 5 + 1 = 3.
  for (unsigned k = 0; k < n; k++)
    s += std::string{(char)(60 + k % 12), (char)64, (char)10};
  return s + std::string("\xFF\x2F\x00", 3);
}

// The example's status byte sits at 38, so the search prints positions 21 to 38. The trace covers
// a release (4095), an out-of-range note, a chord where only the last note sounds, and a two-byte
// delta shown as 129.
TEST_F(E2E, WalkThroughExample) {
  std::string mid = slurp(MIDIBAS_EXAMPLES "/overview.mid");
  ASSERT_EQ(mid.size(), 64u);
  put("overview.mid", mid);
  Result r = run({"overview.mid"}, {"\n"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, head("overview.mid", 64) + searched(mid, 38) +
                       crlf({"Creating data...", "60:64:48/C3-3349", "60:0:16/4095",
                             "127:64:32/Skipped", "64:64:0/Skipped", "67:64:129/G3-3598",
                             "64:0:12/4095", "67:0:0/Skipped", "End."}));
  EXPECT_EQ(searched(mid, 38).substr(0, 7), "21:42\r\n");
  std::string l = listing();
  // The whole listing is the routine followed by one DATA line. For example, the release with
  // delta 12 becomes 4095,3, since 12 / 5 + 1 = 3.
  EXPECT_EQ(l, std::string(ROUTINE) + "300 data 3349,10,4095,4,3598,33,4095,3,-1,-1\r\n");
  EXPECT_EQ(l.size(), 257u);
}

// The second argument is the transpose and the third is the status, written in decimal, with $ or
// with 0x. As the cases show, "65535" reads as transpose -1, and "400" (0x190) searches for 144,
// its low byte. The 145 status sits at 37, just past the first 7-byte track.
TEST_F(E2E, ArgumentsSelectTransposeAndStatus) {
  // Status 145 (channel 2) at 40, the default 144 at 30.
  std::string mid = song(30, std::string("\x3C\x40\x30\xFF\x2F\x00", 6));
  mid += '\x91' + std::string("\x3C\x40\x30\xFF\x2F\x00", 6);
  put("s.mid", mid);
  const struct {
    std::vector<std::string> args;
    int transpose, track;
    unsigned found;
    const char *trace;
  } cases[] = {
      {{"s.mid"}, 0, 144, 30, "60:64:48/C3-3349"},
      {{"s.mid", ""}, 0, 144, 30, "60:64:48/C3-3349"},
      {{"s.mid", "", "145"}, 0, 145, 37, "60:64:48/C3-3349"},
      {{"s.mid", "-3", "$91"}, -3, 145, 37, "60:64:48/A2-3208"},
      {{"s.mid", "65535"}, -1, 144, 30, "60:64:48/H2-3305"},
      {{"s.mid", "+12", "0x90"}, 12, 144, 30, "60:64:48/C4-3723"},
      {{"s.mid", "0", "400"}, 0, 144, 30, "60:64:48/C3-3349"},
  };
  for (const auto &c : cases) {
    Result r = run(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, head("s.mid", (unsigned)mid.size(), c.transpose, c.track) +
                         searched(mid, c.found) + crlf({"Creating data...", c.trace, "End."}))
        << c.args.size();
  }
}

TEST_F(E2E, InvalidStatusSearchesForZero) {
  // Bytes of 7 hold no 0, so the search for status 0 runs through every position up to 30.
  std::string mid(30, '\x07');
  put("z.mid", mid);
  for (const char *status : {"-1", "abc", "256"}) {
    Result r = run({"z.mid", "0", status});
    EXPECT_EQ(r.status, 0);
    // 30 is one past the data; its 0 matches but counts as not found.
    EXPECT_EQ(r.out, head("z.mid", 30, 0, 0) + searched(mid, 30) + crlf({"TRACK NOT FOUND!", "End."}));
  }
  // A run that finds no track creates no listing.
  EXPECT_FALSE(exists("tvcsound.txt"));
}

// The search prints positions 21 up to the file's size inclusive, the last one reading 0. It
// prints none when the file is shorter than 21 bytes.
TEST_F(E2E, SearchRunsOut) {
  const struct {
    size_t size;
    unsigned last;  // the last position printed, 0: none
  } cases[] = {{30, 30}, {21, 21}, {20, 0}, {5, 0}, {0, 0}};
  for (const auto &c : cases) {
    std::string mid(c.size, 'x');
    if (c.size > 3)
      mid[3] = '\x90';  // before position 21: never seen
    put("f.mid", mid);
    put("tvcsound.txt", "earlier listing");
    Result r = run({"f.mid"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, head("f.mid", (unsigned)c.size) + (c.last ? searched(mid, c.last) : "") +
                         crlf({"TRACK NOT FOUND!", "End."}))
        << c.size;
    // A run that finds no track leaves an existing listing untouched.
    EXPECT_EQ(listing(), "earlier listing");
  }
}

// Only 60001 bytes of the 70000 are loaded, so the head reports 60001, and the search ends at
// position 60001, which reads 0.
TEST_F(E2E, LongInputIsCutAtTheBuffer) {
  std::string mid(70000, '\x01');
  put("big.mid", mid);
  Result r = run({"big.mid"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, head("big.mid", 60001) + searched(std::string(60001, '\x01'), 60001) +
                       crlf({"TRACK NOT FOUND!", "End."}));
  // The pair of lines pins the boundary: the last loaded byte, at 60000, is 1, and the next
  // position reads 0.
  EXPECT_NE(r.out.find("\r\n60000:1\r\n60001:0\r\n"), std::string::npos);
}

// Position 21 is the first one searched, so a status there is found at once. Delta 10 gives
// duration 3.
TEST_F(E2E, StatusAtPosition21) {
  std::string mid = song(21, notes(1));
  put("s.mid", mid);
  Result r = run({"s.mid"});
  EXPECT_EQ(r.out, head("s.mid", (unsigned)mid.size()) +
                       crlf({"21:144", "Creating data...", "60:64:10/C3-3349", "End."}));
  EXPECT_EQ(listing(), std::string(ROUTINE) + "300 data 3349,3,-1,-1\r\n");
}

TEST_F(E2E, DataLinesHold19Pairs) {
  const struct {
    unsigned pairs;
    const char *tail;
  } cases[] = {
      {19, "3349,3,3391,3,3431,3,3468,3,3503,3,3537,3,3568,3\r\n310 data -1,-1\r\n"},
      {40, "\r\n320 data 3431,3,3468,3,-1,-1\r\n"},
  };
  for (const auto &c : cases) {
    std::string mid = song(21, notes(c.pairs));
    put("s.mid", mid);
    Result r = run({"s.mid"});
    EXPECT_EQ(r.status, 0);
    std::string l = listing();
    EXPECT_EQ(l.substr(l.size() - strlen(c.tail)), c.tail) << c.pairs;
    // The first DATA line follows the routine directly.
    EXPECT_EQ(l.find("300 data 3349,3,3391,3,"), strlen(ROUTINE));
  }
}

// The earlier 5000-byte file is far longer than the new listing, so equality shows the file is
// replaced as a whole, not overwritten in place.
TEST_F(E2E, ReplacesAnEarlierListing) {
  put("tvcsound.txt", std::string(5000, 'x'));
  put("s.mid", song(21, notes(2)));
  EXPECT_EQ(run({"s.mid"}).status, 0);
  EXPECT_EQ(listing(), std::string(ROUTINE) + "300 data 3349,3,3391,3,-1,-1\r\n");
}

TEST_F(E2EOnLinux, InputFromAPipe) {
  std::string mid = song(100, notes(3000));  // far more than one pipe buffer
  put("s.mid", mid);
  Result file = run({"s.mid"});
  std::string from_file = listing();
  Options o;
  o.input = mid;
  Result piped = run({"/dev/stdin"}, o);
  EXPECT_EQ(piped.status, 0);
  // The first line, Open:, names a different path in each run; everything after it must match.
  EXPECT_EQ(piped.out.substr(piped.out.find("\r\n")), file.out.substr(file.out.find("\r\n")));
  EXPECT_EQ(listing(), from_file);
}

// With no arguments the program prints its usage, exits with 2, and leaves an earlier listing
// alone.
TEST_F(E2E, Usage) {
  put("tvcsound.txt", "earlier listing");
  Result r = run({}, {"\n"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out.substr(0, 15), "Usage: midibas ");
  EXPECT_EQ(r.out.substr(r.out.size() - 2), "\r\n");
  EXPECT_EQ(listing(), "earlier listing");
}

// The report after the given console text: its number, its address lines.
void expect_report(const Result &r, const std::string &before, int status, size_t callers) {
  EXPECT_EQ(r.status, status);
  ASSERT_EQ(r.out.substr(0, before.size()), before);
  std::string rep = r.out.substr(before.size());
  std::string first = "Runtime error " + std::to_string(status) + " at $";
  ASSERT_EQ(rep.substr(0, first.size()), first) << rep;
  // addr is the '$' and the 8 hex digits that follow "at ". The report must repeat that address on
  // an indented second line, then list callers lines of unknown addresses, then end with a blank
  // line.
  std::string addr = rep.substr(first.size() - 1, 9);
  std::string want = first + addr.substr(1) + "\r\n  " + addr + "\r\n";
  for (size_t i = 0; i < callers; i++)
    want += "  $XXXXXXXX\r\n";
  want += "\r\n";
  // Sizes are compared first, so rep[i] below stays in range.
  ASSERT_EQ(rep.size(), want.size()) << rep;
  for (size_t i = 0; i < want.size(); i++)
    if (want[i] == 'X')
      want[i] = strchr("0123456789ABCDEF", rep[i]) && rep[i] ? rep[i] : '?';
  EXPECT_EQ(rep, want);
}

// An open failure ends the run with a runtime error right after the Open line, with one caller
// line, and the status is the error number. An earlier listing stays untouched.
TEST_F(E2E, InputFailures) {
  mkdir(path("folder").c_str(), 0777);
  put("tvcsound.txt", "earlier listing");
  const struct {
    std::string name;
    int status;
  } cases[] = {
      {"missing.mid", 2},
      {"", 2},
      {"nofolder/song.mid", 3},
      {"folder", 5},
  };
  for (const auto &c : cases) {
    Result r = run({c.name});
    expect_report(r, crlf({"Open: " + c.name}), c.status, 1);
    EXPECT_EQ(listing(), "earlier listing");
  }
}

// Running as an ordinary user keeps the 0444 mode in force, so the input has to load even though
// it cannot be written.
TEST_F(AsUserOnLinux, ReadOnlyInputLoads) {
  std::string mid = song(21, notes(1));
  put("s.mid", mid);
  chmod(path("s.mid").c_str(), 0444);
  Options o;
  o.as_user = true;
  Result r = run({"s.mid"}, o);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, head("s.mid", (unsigned)mid.size()) +
                       crlf({"21:144", "Creating data...", "60:64:10/C3-3349", "End."}));
}

TEST_F(E2E, StandardOutputOnAFullDisk) {
  put("s.mid", song(21, notes(1)));
  Options o;
  o.out = Out::DevFull;
  // Failing console writes end the run with 101 before any listing is created.
  EXPECT_EQ(run({"s.mid"}, o).status, 101);
  EXPECT_FALSE(exists("tvcsound.txt"));
}

TEST_F(E2EOnLinux, StandardOutputToAClosedPipe) {
  put("s.mid", song(21, notes(1)));
  Options o;
  o.out = Out::ClosedPipe;
  EXPECT_EQ(run({"s.mid"}, o).status, 32);
  EXPECT_FALSE(exists("tvcsound.txt"));
}

TEST_F(E2E, ListingIsAFolder) {
  mkdir(path("tvcsound.txt").c_str(), 0777);
  std::string mid = song(21, notes(1));
  put("s.mid", mid);
  Result r = run({"s.mid"});
  // The listing cannot be created over a folder: error 5 comes after "Creating data...", with two
  // caller lines.
  expect_report(r, head("s.mid", (unsigned)mid.size()) + crlf({"21:144", "Creating data..."}), 5, 2);
}

TEST_F(E2E, ListingOnAFullDisk) {
  ASSERT_EQ(symlink("/dev/full", path("tvcsound.txt").c_str()), 0);
  std::string mid = song(21, notes(1));
  put("s.mid", mid);
  Result r = run({"s.mid"});
  // The listing fits in one block, written at the close, after the trace.
  expect_report(r,
                head("s.mid", (unsigned)mid.size()) +
                    crlf({"21:144", "Creating data...", "60:64:10/C3-3349"}),
                101, 2);
}

TEST_F(E2EOnLinux, ListingOverTheFileSizeLimit) {
  std::string mid = song(21, notes(200));
  put("s.mid", mid);
  Result full = run({"s.mid"});
  ASSERT_EQ(full.status, 0);
  std::string whole = listing();
  // Two hundred notes give a listing over 1024 bytes, so a 512-byte limit must cut it.
  ASSERT_GT(whole.size(), 1024u);
  Options o;
  o.fsize_limit = 512;
  Result r = run({"s.mid"}, o);
  EXPECT_EQ(r.status, 101);
  // Exactly the first 512 bytes reach the file, and the console up to the report matches the
  // unlimited run.
  EXPECT_EQ(listing(), whole.substr(0, 512));
  size_t cut = r.out.find("Runtime error 101 at $");
  ASSERT_NE(cut, std::string::npos);
  expect_report(r, r.out.substr(0, cut), 101, 2);
  EXPECT_EQ(full.out.compare(0, cut, r.out, 0, cut), 0);
}

TEST_F(AsUserOnLinux, ListingNotWritable) {
  std::string mid = song(21, notes(1));
  put("s.mid", mid);
  chmod(path("s.mid").c_str(), 0444);
  std::string before = head("s.mid", (unsigned)mid.size()) + crlf({"21:144", "Creating data..."});
  Options o;
  o.as_user = true;

  put("tvcsound.txt", "read-only listing");
  chmod(path("tvcsound.txt").c_str(), 0444);
  // An existing read-only listing cannot be replaced, and its content survives.
  expect_report(run({"s.mid"}, o), before, 5, 2);
  EXPECT_EQ(listing(), "read-only listing");

  unlink(path("tvcsound.txt").c_str());
  // With the file gone, a read-only folder blocks creating it, giving error 5 again and no file.
  chmod(dir.c_str(), 0555);
  expect_report(run({"s.mid"}, o), before, 5, 2);
  chmod(dir.c_str(), 0777);
  EXPECT_FALSE(exists("tvcsound.txt"));
}

TEST_F(E2E, WaitsForOneLine) {
  // The final read takes one line and returns; at the end of data it
  // returns at once.
  put("s.mid", std::string(30, 'x'));
  Options o;
  o.input = "first line\nsecond line\n";
  EXPECT_EQ(run({"s.mid"}, o).status, 0);
  // Input without any line end must not make the final read wait.
  o.input = "no line end";
  EXPECT_EQ(run({"s.mid"}, o).status, 0);
}

}  // namespace
