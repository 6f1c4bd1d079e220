// Whole runs in-process, against the in-memory platform: the order of the
// messages, one write for each, the load, and the run-time error report for
// a failure at every kind of operation.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "memplat.h"

// A small file: header bytes, the status byte at 30, two notes, End of Track.
static std::string song() {
  // 30 + 1 + 9 = 40 bytes, the count the load test expects in its "Readed" message.
  std::string s(30, 'M');
  s += '\x90';
  s += std::string("\x3C\x40\x30\x3C\x00\x10\xFF\x2F\x00", 9);
  return s;
}

TEST(Run, EveryMessageIsOneWriteOfOneLine) {
  mem_reset();
  WORLD.inputs["song.mid"] = song();
  ASSERT_EQ(mem_run({"song.mid"}), 0);
  // Going by these indexes, the search reports offsets 21 to 30 one per line, in the form
  // offset:byte. It ends at 30:144, where the status byte sits.
  ASSERT_GT(WORLD.messages.size(), 10u);
  for (const std::string &m : WORLD.messages) {
    ASSERT_GE(m.size(), 2u);
    // The CR LF at the end and the first LF at the very end together mean the message is exactly
    // one line.
    EXPECT_EQ(m.find("\r\n"), m.size() - 2) << m;
    EXPECT_EQ(m.find('\n'), m.size() - 1) << m;
  }
  EXPECT_EQ(WORLD.messages.front(), "Open: song.mid\r\n");
  EXPECT_EQ(WORLD.messages[3], "Looking for track (144)...\r\n");
  EXPECT_EQ(WORLD.messages[4], "21:77\r\n");
  EXPECT_EQ(WORLD.messages[13], "30:144\r\n");
  EXPECT_EQ(WORLD.messages.back(), "End.\r\n");
  // The run waits for one line of input before ending.
  EXPECT_EQ(WORLD.readlines, 1u);
  EXPECT_FALSE(WORLD.input_open);
}

TEST(Run, LoadReadsUntilTheFileEndsOrTheBufferIsFull) {
  // Chunk 0 means no cap and 1 means one byte per read. The loaded count must not depend on how
  // the reads split.
  for (unsigned chunk : {0u, 1u, 4096u}) {
    mem_reset();
    WORLD.read_chunk = chunk;
    WORLD.inputs["pipe"] = std::string(70000, '\x01');
    ASSERT_EQ(mem_run({"pipe"}), 0);
    // 70000 bytes are cut to 60001, the size of the load buffer, whatever the chunk.
    EXPECT_EQ(WORLD.messages[1], "Readed: 60001 bytes\r\n") << chunk;
    EXPECT_EQ(WORLD.messages[WORLD.messages.size() - 3], "60001:0\r\n");

    mem_reset();
    WORLD.read_chunk = chunk;
    WORLD.inputs["pipe"] = song();
    ASSERT_EQ(mem_run({"pipe"}), 0);
    EXPECT_EQ(WORLD.messages[1], "Readed: 40 bytes\r\n") << chunk;
  }
  mem_reset();
  WORLD.inputs["big"] = std::string(60001, '\x01');
  // An input of exactly 60001 bytes fills the buffer in one read.
  mem_run({"big"});
  EXPECT_EQ(WORLD.reads, 1u);  // a full buffer is never read past
}

// The transpose is shown as a 16-bit signed value: 65535 gives -1 and 32768 gives -32768. The
// status keeps its low byte: 400 gives 144 and 256 gives 0. An empty argument counts as absent and
// takes the default 144, but "abc" or "-1" parse to 0. A fourth argument is ignored.
TEST(Run, ArgumentsAndDefaults) {
  const struct {
    std::vector<std::string> args;
    const char *transpose, *looking;
  } cases[] = {
      {{"song.mid"}, "Transpose: 0\r\n", "Looking for track (144)...\r\n"},
      {{"song.mid", ""}, "Transpose: 0\r\n", "Looking for track (144)...\r\n"},
      {{"song.mid", "", "145"}, "Transpose: 0\r\n", "Looking for track (145)...\r\n"},
      {{"song.mid", "-3", ""}, "Transpose: -3\r\n", "Looking for track (144)...\r\n"},
      {{"song.mid", "65535", "$90"}, "Transpose: -1\r\n", "Looking for track (144)...\r\n"},
      {{"song.mid", "32768", "0x90"}, "Transpose: -32768\r\n", "Looking for track (144)...\r\n"},
      {{"song.mid", "x", "400"}, "Transpose: 0\r\n", "Looking for track (144)...\r\n"},
      {{"song.mid", "0", "-1"}, "Transpose: 0\r\n", "Looking for track (0)...\r\n"},
      {{"song.mid", "0", "abc"}, "Transpose: 0\r\n", "Looking for track (0)...\r\n"},
      {{"song.mid", "0", "256"}, "Transpose: 0\r\n", "Looking for track (0)...\r\n"},
      {{"song.mid", "7", "144", "extra"}, "Transpose: 7\r\n", "Looking for track (144)...\r\n"},
  };
  for (const auto &c : cases) {
    mem_reset();
    WORLD.inputs["song.mid"] = song();
    ASSERT_EQ(mem_run(c.args), 0);
    EXPECT_EQ(WORLD.messages[2], c.transpose);
    EXPECT_EQ(WORLD.messages[3], c.looking);
  }
}

TEST(Run, LongFileNameIsCut) {
  std::string name(300, 'n');
  mem_reset();
  // The 300-character name is registered under its cut form, so the open succeeds only if the
  // program cuts the name to 255 too.
  WORLD.inputs[name.substr(0, 255)] = song();
  ASSERT_EQ(mem_run({name}), 0);
  EXPECT_EQ(WORLD.messages[0], "Open: " + name.substr(0, 255) + "\r\n");
}

struct Report {
  int status;
  std::string first;                 // the "Runtime error" line
  std::vector<std::string> callers;  // the address lines after the first "  $" line
};

// Reads the report at the end of the console text.
static Report report(int status) {
  Report r{status, "", {}};
  const std::string &c = WORLD.console;
  // rfind takes the last report in the console text.
  size_t at = c.rfind("Runtime error ");
  EXPECT_NE(at, std::string::npos) << c;
  if (at == std::string::npos)
    return r;
  std::string rest = c.substr(at);
  // A report ends with a blank line.
  EXPECT_EQ(rest.substr(rest.size() - 4), "\r\n\r\n");
  std::vector<std::string> lines;
  for (size_t p = 0, e; (e = rest.find("\r\n", p)) != std::string::npos && e > p; p = e + 2)
    lines.push_back(rest.substr(p, e - p));
  r.first = lines[0];
  // "Runtime error " plus the status digits, then " at " (4) and a 9-character address: 4 + 9 =
  // 13.
  EXPECT_EQ(r.first.size(), std::string("Runtime error ").size() + std::to_string(status).size() + 13);
  std::string addr = r.first.substr(r.first.size() - 9);
  EXPECT_EQ(r.first, "Runtime error " + std::to_string(status) + " at " + addr);
  // The address is made only of '$' and upper-case hex digits.
  EXPECT_EQ(addr.find_first_not_of("$0123456789ABCDEF"), std::string::npos);
  // The second line repeats the failing address, indented by two spaces.
  EXPECT_EQ(lines[1], "  " + addr);
  r.callers.assign(lines.begin() + 2, lines.end());
  for (const std::string &l : r.callers)
    EXPECT_EQ(l.size(), 11u) << l;
  return r;
}

TEST(Run, FailureAtEachOperationHasItsOwnAddress) {
  struct Failure {
    const char *what;
    void (*inject)();
    bool in_converter;
    // Each entry forces one operation to fail and says whether the failure is inside the
    // converter.
    size_t messages_before;  // console messages that went out before it
  };
  // A converting run of song() writes: 0 Open, 1 Readed, 2 Transpose,
  // 3 Looking, 4..13 search, 14 Creating data, 15..16 trace, 17 End.
  static const Failure failures[] = {
      {"Open message", [] { WORLD.console_fail_at = 0; }, false, 0},
      {"open", [] { WORLD.inputs.clear(); }, false, 1},
      {"read", [] { WORLD.read_result = 5; }, false, 1},
      {"Readed message", [] { WORLD.console_fail_at = 1; }, false, 1},
      {"Transpose message", [] { WORLD.console_fail_at = 2; }, false, 2},
      {"close of the input", [] { WORLD.close_input_result = 6; }, false, 3},
      {"Looking message", [] { WORLD.console_fail_at = 3; }, false, 3},
      {"search line", [] { WORLD.console_fail_at = 9; }, false, 9},
      {"Creating message", [] { WORLD.console_fail_at = 14; }, true, 14},
      {"create", [] { WORLD.create_result = 5; }, true, 15},
      {"trace line", [] { WORLD.console_fail_at = 16; }, true, 16},
      {"listing write at the close", [] { WORLD.write_fail_at = 0; }, true, 17},
      {"close of the listing", [] { WORLD.close_listing_result = 6; }, true, 17},
      {"End message", [] { WORLD.console_fail_at = 17; }, false, 17},
      {"final read", [] { WORLD.readline_result = 9; }, false, 18},
  };
  std::set<std::string> addresses;
  std::vector<std::string> driver_callers, converter_callers;
  for (const Failure &f : failures) {
    mem_reset();
    WORLD.inputs["song.mid"] = song();
    // The injection runs after the reset and the input setup, so it overrides them; "open" removes
    // the input that was just added.
    f.inject();
    int status = mem_run({"song.mid"});
    ASSERT_NE(status, 0) << f.what;
    // Nothing of the run after the failure happens: the report is the
    // last message, and no listing is completed.
    ASSERT_EQ(WORLD.messages.size(), f.messages_before + 1) << f.what;
    Report r = report(status);
    // insert reports false for an address already seen, so two failures sharing an address fail
    // the test.
    EXPECT_TRUE(addresses.insert(r.first.substr(r.first.size() - 9)).second) << f.what;
    std::vector<std::string> &chain = f.in_converter ? converter_callers : driver_callers;
    // The first failure in each group fixes the caller chain that the later ones in that group
    // must match. The converter's chain has two lines and the driver's has one.
    if (chain.empty())
      chain = r.callers;
    EXPECT_EQ(r.callers, chain) << f.what;
    EXPECT_EQ(r.callers.size(), f.in_converter ? 2u : 1u) << f.what;
    // Only the "final read" case reaches the closing readline, and its status 9 is the injected
    // readline_result. Every other failure ends the run before that wait.
    EXPECT_EQ(WORLD.readlines, status == 9 ? 1u : 0u) << f.what;
  }
  // The converter's chain ends in the driver's.
  EXPECT_EQ(converter_callers.back(), driver_callers.back());
}

TEST(Run, Usage) {
  mem_reset();
  // With no arguments, the run exits with 2 after a single usage message, still waits for a line,
  // and creates no listing.
  EXPECT_EQ(mem_run({}), 2);
  ASSERT_EQ(WORLD.messages.size(), 1u);
  EXPECT_EQ(WORLD.console.substr(0, 14), "Usage: midibas");
  EXPECT_EQ(WORLD.readlines, 1u);
  EXPECT_FALSE(WORLD.listing_created);
}
