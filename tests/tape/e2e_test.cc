// midibas-tape end to end: the built program in a fresh folder, its
// messages and files byte for byte, its tape sound decoded by an
// independent reader (decode.py, numpy), and the Windows build's files
// against the Linux build's.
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

const char OLD_CAS[] = "an older tape";
const char OLD_WAV[] = "an older sound";

// midibas(1)'s 257-byte example listing of examples/overview.mid, and its
// 152 bytes as the machine stores them.
const std::string EXAMPLE = line300("3349,10,4095,4,3598,33,4095,3,-1,-1");

std::string from_hex(const std::string &hex) {
  std::string out;
  for (size_t at = 0; at + 1 < hex.size(); at += 2)
    out += (char)std::stoi(hex.substr(at, 2), nullptr, 16);
  return out;
}

const std::string EXAMPLE_PROGRAM = from_hex(
    "09dc00da20333030ff09e600db2047a449ff12f000ed20479aa23120b520ef20323935ff12fa00d5a020bb2047"
    "a4c62032a4b32034ff120e01d5a020bb2047a4c62032a4b32036ff121801d5a020bb2047a4c62049a4b32038ff"
    "092201ef20323330ff0b2701dd225645474522ff292c01fb20333334392c31302c343039352c342c333539382c"
    "33332c343039352c332c2d312c2d31ff00");

// A listing of REM lines whose program is `length` bytes as stored (at
// least 7): a line "N REM xxx" stores 6 bytes and its letters, up to 255;
// full lines while more than a line is left, then the rest, and the
// closing 00.
std::string program_of_length(size_t length) {
  std::string s;
  size_t left = length - 1;
  for (int number = 10; left > 0; number += 10) {
    size_t line = left <= 255 ? left : left - 255 >= 6 ? 255 : left - 6;
    s += std::to_string(number) + " REM " + std::string(line - 6, 'x') + "\r\n";
    left -= line;
  }
  return s;
}

// n pairs of 3349,10 as midibas writes them. Stored: the routine's 110
// bytes, 157 for each full DATA line of 19 pairs (" 3349,10,..." is 152
// characters, and 5 more), 11 + 8k for the last line's k pairs and -1,-1,
// and the closing 00.
std::string pairs_listing(size_t n) { return listings::make(Pairs(n, {3349, 10})); }
size_t pairs_program(size_t n) { return 110 + n / 19 * 157 + 11 + 8 * (n % 19) + 1; }

class Tape : public harness::Sandbox {
protected:
  Result tape(const std::vector<std::string> &args, const harness::Options &o = {}) const {
    return run("midibas-tape", args, o);
  }

  // decode.py on a tape sound, the tape file and the name on the tape;
  // true when every check held.
  bool decode(const std::string &wav, const std::string &cas, const std::string &name,
              std::string *report) const {
    return harness::run_judge("/usr/bin/python3 " TAPE_DECODE " '" + path(wav) + "' '" +
                                  path(cas) + "' " + name,
                              report) &&
           report->find(" 0 failed") != std::string::npos;
  }

  // Writes the listing's tape and sound at the rate and decodes it.
  void write_and_decode(const std::string &listing, long rate,
                        const std::vector<std::string> &more = {},
                        const std::string &name = "TUNE") {
    put("tune.txt", listing);
    std::vector<std::string> args = {"-q", "--wav", "tune.wav", "-r", std::to_string(rate)};
    args.insert(args.end(), more.begin(), more.end());
    args.push_back("tune.txt");
    Result r = tape(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string report;
    EXPECT_TRUE(decode("tune.wav", "tune.cas", name, &report)) << report;
    std::printf("%s", report.c_str());
  }
};

// The sound is decoded from the Linux build; TapeOnWindows compares the
// Windows build's bytes with it.
class TapeOnLinux : public Tape {};
class TapeOnWindows : public Tape {};

TEST_F(Tape, WorkedExample) {
  put("tvcsound.txt", EXAMPLE);
  Result r = tape({"--wav", "tape.wav"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "midibas-tape: 9 lines, 152 bytes of program, fits the 32K model -> "
                   "tvcsound.cas, 0:11 of tape -> tape.wav\r\n");
  std::string cas = get("tvcsound.cas");
  ASSERT_EQ(cas.size(), 296u);
  EXPECT_EQ(cas.substr(0, 128), std::string("\x11\x00\x02\x00\x28", 5) + std::string(123, '\0'));
  EXPECT_EQ(cas.substr(128, 16), std::string("\x00\x01\x98\x00\x00", 5) + std::string(11, '\0'));
  EXPECT_EQ(cas.substr(144), EXAMPLE_PROGRAM);
  EXPECT_EQ(files(), (std::vector<std::string>{"tape.wav", "tvcsound.cas", "tvcsound.txt"}));

  // Quiet, autorun, a CAS file named: only the header's start flag changes.
  r = tape({"-q", "--autorun", "tvcsound.txt", "auto.cas"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  std::string autorun = get("auto.cas");
  EXPECT_EQ(autorun.substr(0, 132), cas.substr(0, 132));
  EXPECT_EQ((unsigned char)autorun[132], 0xFFu);
  EXPECT_EQ(autorun.substr(133), cas.substr(133));
}

TEST_F(Tape, RefusesBadListings) {
  const std::string routine = ROUTINE;
  const std::string x250(250, 'x');
  struct Case {
    std::string listing;
    std::string err;
  } cases[] = {
      {"", "tvcsound.txt: no numbered line: the listing holds no program"},
      {"\xEF\xBB\xBF\r\n   \r\n\n", "tvcsound.txt: no numbered line: the listing holds no program"},
      {routine + "hello\r\n", "tvcsound.txt: line 10 of the file has no line number"},
      {" 10 PRINT\r\n", "tvcsound.txt: line 1 of the file has no line number"},
      {"0 PRINT\r\n", "tvcsound.txt line 0: the line number is outside 1 to 9999"},
      {"10 A\n10000 B\n", "tvcsound.txt line 10000: the line number is outside 1 to 9999"},
      {"20 A\r\n10 B\r\n", "tvcsound.txt line 10: the line number does not rise (it follows line 20)"},
      {"10 A\r\n010 B\r\n", "tvcsound.txt line 010: the line number does not rise (it follows line 10)"},
      {"10 PRINT \"\xE9\"\r\n",
       "tvcsound.txt line 10: byte 0xE9 at column 11 is not printable ASCII (0x20 to 0x7E)"},
      {"10\tPRINT\r\n",
       "tvcsound.txt line 10: byte 0x09 at column 3 is not printable ASCII (0x20 to 0x7E)"},
      {"10 A\rB\r\n",
       "tvcsound.txt line 10: byte 0x0D at column 5 is not printable ASCII (0x20 to 0x7E)"},
      {"10 REM " + x250.substr(1) + "\r\n20 REM " + x250 + "\r\n",
       "tvcsound.txt line 20: 252 bytes as stored, more than a line holds (251)"},
      {line300("3349,10"),
       "tvcsound.txt: cut short after line 300: its DATA never reaches the pair -1,-1, so the "
       "program would stop with an error at its end"},
      // READ takes the items two by two: this -1,-1 is no pair.
      {line300("3349,10,5,-1,-1"),
       "tvcsound.txt: cut short after line 300: its DATA never reaches the pair -1,-1, so the "
       "program would stop with an error at its end"},
      // As a failed midibas run leaves it: broken off in a DATA line.
      {pairs_listing(60).substr(0, 512),
       "tvcsound.txt: cut short after line 310: its DATA never reaches the pair -1,-1, so the "
       "program would stop with an error at its end"},
      {pairs_listing(8000),
       "tvcsound.txt: the program is " + std::to_string(pairs_program(8000)) +
           " bytes as stored, more than a tape carries (65280); midibas-prep --to picks a part"},
  };
  for (const Case &c : cases) {
    put("tvcsound.txt", c.listing);
    put("tvcsound.cas", OLD_CAS);
    put("tape.wav", OLD_WAV);
    Result r = tape({"--wav", "tape.wav"});
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.err, "midibas-tape: " + c.err + "\r\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(get("tvcsound.cas"), OLD_CAS) << c.err;
    EXPECT_EQ(get("tape.wav"), OLD_WAV) << c.err;
    EXPECT_EQ(files(), (std::vector<std::string>{"tape.wav", "tvcsound.cas", "tvcsound.txt"}))
        << c.err;
  }
}

TEST_F(Tape, ReadsListingsAsTyped) {
  struct Case {
    std::string listing;
    std::string program;  // as stored, without the closing 00
  } cases[] = {
      // a byte-order mark, LF, blank lines, no end on the last line
      {"\xEF\xBB\xBF" "10 cls\n\n   \n20 end", "05 0a 00 f9 ff 05 14 00 f3 ff"},
      // leading zeros, blanks after the number dropped, a number alone
      {"0010    print 1\r\n20\r\n30", "07 0a 00 dd 20 31 ff 04 14 00 ff 04 1e 00 ff"},
      // no DATA at all: nothing to reach
      {"9999 GOTO 9999\r\n", "0a 0f 27 ef 20 39 39 39 39 ff"},
  };
  for (const Case &c : cases) {
    put("tvcsound.txt", c.listing);
    Result r = tape({"-q"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string want;
    for (size_t at = 0; at < c.program.size(); at += 3)
      want += (char)std::stoi(c.program.substr(at, 2), nullptr, 16);
    want += '\0';
    EXPECT_EQ(get("tvcsound.cas").substr(144), want) << c.program;
  }
  // A line is limited by its stored length, not its typed one: 300
  // characters of PRINT store as 60 bytes; a body of exactly 251 fits.
  std::string prints;
  for (int k = 0; k < 60; k++)
    prints += "PRINT";
  put("tvcsound.txt", "1 " + prints + "\r\n2 REM " + std::string(249, 'y') + "\r\n");
  Result r = tape({});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "midibas-tape: 2 lines, 320 bytes of program, fits the 32K model -> "
                   "tvcsound.cas\r\n");
}

TEST_F(Tape, MemoryModels) {
  struct Case {
    size_t pairs;
    std::string words;
  } cases[] = {
      {2950, "fits the 32K model"},         // 24578 bytes
      {3070, "fits the 64K model"},         // 25586 bytes
      {4960, "fits the 64K model"},         // 41354 bytes
      {5100, "too long for either model"},  // 42262 bytes
  };
  for (const Case &c : cases) {
    put("tvcsound.txt", pairs_listing(c.pairs));
    Result r = tape({});
    EXPECT_EQ(r.status, 0);
    size_t bytes = pairs_program(c.pairs);
    size_t lines = 8 + (c.pairs + 1 + 18) / 19;
    std::vector<std::string> err = {"midibas-tape: " + std::to_string(lines) + " lines, " +
                                    std::to_string(bytes) + " bytes of program, " + c.words +
                                    " -> tvcsound.cas"};
    if (bytes > 41489)
      err.push_back("midibas-tape: warning: the machine cannot hold a program of " +
                    std::to_string(bytes) + " bytes (the 64K model holds 41489); " +
                    "midibas-prep --to picks a part");
    EXPECT_EQ(r.err, crlf(err));
    EXPECT_EQ(get("tvcsound.cas").size(), 144 + bytes);
  }
}

TEST_F(Tape, RefusesWhatItCannotReadOrWrite) {
  Result r = tape({});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "midibas-tape: cannot read tvcsound.txt: no such file or folder\r\n");
  EXPECT_TRUE(files().empty());

  put("tvcsound.txt", EXAMPLE);
  r = tape({"tvcsound.txt", "no-folder/out.cas"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "midibas-tape: cannot write no-folder/out.cas: no such file or folder\r\n");
  // The tape sound is written first: when it cannot be, nothing is.
  r = tape({"-w", "no-folder/out.wav"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "midibas-tape: cannot write no-folder/out.wav: no such file or folder\r\n");
  EXPECT_EQ(files(), std::vector<std::string>{"tvcsound.txt"});

  // A listing named .cas would be its own tape file; one file named for
  // both outputs.
  put("song.cas", EXAMPLE);
  r = tape({"song.cas"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "midibas-tape: song.cas is the listing itself; name another CAS file\r\n");
  r = tape({"-w", "tvcsound.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "midibas-tape: tvcsound.txt is the listing itself; name another WAV file\r\n");
  r = tape({"-w", "tvcsound.cas"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "midibas-tape: tvcsound.cas is named for both the tape file and the tape "
                   "sound\r\n");
  EXPECT_EQ(get("song.cas"), EXAMPLE);
  EXPECT_EQ(files(), (std::vector<std::string>{"song.cas", "tvcsound.txt"}));
}

TEST_F(Tape, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    const char *err;
  } cases[] = {
      {{"-x"}, "unknown option -x"},
      {{"--name", "MY SONG"}, "--name takes 1 to 10 of A-Z and 0-9, not \"MY SONG\""},
      {{"-n", "ABCDEFGHIJK"}, "--name takes 1 to 10 of A-Z and 0-9, not \"ABCDEFGHIJK\""},
      {{"--name="}, "--name takes 1 to 10 of A-Z and 0-9, not \"\""},
      {{"-r", "22049"}, "--rate takes 22050 to 192000 samples a second, not \"22049\""},
      {{"--rate", "192001"}, "--rate takes 22050 to 192000 samples a second, not \"192001\""},
      {{"--wav="}, "--wav takes a file name"},
      {{"a", "b", "c"}, "too many arguments: LISTING and CAS at most"},
      {{"--autorun=yes"}, "option --autorun takes no value"},
  };
  put("tvcsound.txt", EXAMPLE);
  for (const Case &c : cases) {
    Result r = tape(c.args);
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.err, crlf({std::string("midibas-tape: ") + c.err,
                           "midibas-tape: see midibas-tape --help"}));
    EXPECT_EQ(files(), std::vector<std::string>{"tvcsound.txt"});
  }
}

TEST_F(Tape, HelpAndVersion) {
  Result r = tape({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("usage: midibas-tape [OPTIONS] [LISTING [CAS]]\r\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("  -w, --wav FILE"), std::string::npos);
  EXPECT_EQ(r.out.find('\n'), r.out.find("\r\n") + 1);
  r = tape({"-V"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("midibas-tape 1.", 0), 0u) << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - 2), "\r\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(TapeOnLinux, DecodedAtThreeRates) {
  REQUIRE_JUDGE(Numpy);
  for (long rate : {22050L, 44100L, 96000L}) {
    SCOPED_TRACE(rate);
    write_and_decode(EXAMPLE, rate, {"--autorun", "-n", "overview"}, "OVERVIEW");
    write_and_decode(pairs_listing(700), rate, {}, "TUNE");
  }
}

TEST_F(TapeOnLinux, SectorsAtTheirEdges) {
  REQUIRE_JUDGE(Numpy);
  for (size_t length : {7u, 255u, 256u, 257u, 512u, 513u}) {
    SCOPED_TRACE(length);
    put("edge.txt", program_of_length(length));
    Result r = tape({"-q", "-w", "edge.wav", "edge.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(get("edge.cas").size(), 144 + length);
    std::string report;
    EXPECT_TRUE(decode("edge.wav", "edge.cas", "EDGE", &report)) << report;
  }
}

// The decoder is a judge that can fail: two cycles of the data block
// silenced are caught.
TEST_F(TapeOnLinux, TheDecoderCatchesADamagedTape) {
  REQUIRE_JUDGE(Numpy);
  put("tvcsound.txt", EXAMPLE);
  ASSERT_EQ(tape({"-q", "-w", "tape.wav"}).status, 0);
  std::string wav = get("tape.wav");
  // A quarter second before the last second of silence: inside the data
  // block, which lasts over half a second.
  size_t from = wav.size() - 2 * (44100 + 44100 / 4);
  wav.replace(from, 80, 80, '\0');
  put("tape.wav", wav);
  std::string report;
  EXPECT_FALSE(decode("tape.wav", "tvcsound.cas", "TVCSOUND", &report)) << report;
  EXPECT_NE(report.find("FAILED: data block"), std::string::npos) << report;
}

TEST_F(TapeOnWindows, SameBytesAsLinux) {
  struct Case {
    std::string listing;
    std::vector<std::string> args;
  } cases[] = {
      {EXAMPLE, {"--autorun", "-r", "22050"}},
      {pairs_listing(700), {"-n", "Ode2", "-r", "192000"}},
      {pairs_listing(5100), {"-r", "44100"}},
  };
  for (const Case &c : cases) {
    put("tune.txt", c.listing);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-w", "win.wav", "tune.txt", "win.cas"});
    Result win = tape(args);
    args.erase(args.end() - 4, args.end());
    args.insert(args.end(), {"-w", "linux.wav", "tune.txt", "linux.cas"});
    Result lin = run_linux("midibas-tape", args);
    ASSERT_EQ(lin.status, 0) << lin.err;
    EXPECT_EQ(win.status, 0);
    std::string win_err = win.err, lin_err = lin.err;
    for (std::string *err : {&win_err, &lin_err})
      for (size_t at; (at = err->find("win")) != std::string::npos || (at = err->find("linux")) != std::string::npos;)
        err->replace(at, err->compare(at, 3, "win") == 0 ? 3 : 5, "OUT");
    EXPECT_EQ(win_err, lin_err);
    EXPECT_TRUE(get("win.cas") == get("linux.cas")) << "the tape files differ";
    EXPECT_TRUE(get("win.wav") == get("linux.wav")) << "the tape sounds differ";
    EXPECT_GT(get("linux.wav").size(), 44u);
  }
}

}  // namespace
