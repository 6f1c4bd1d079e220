// The whole chain on the bundled MIDI file of the usual kind: midibas-prep
// prepares it, midibas converts it, midibas-play renders the listing and
// midibas-tape writes it as a tape file and tape sound. Under wine every
// file and every message must be the Linux build's, byte for byte.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using harness::Result;

// What one run of the chain leaves behind.
struct Chain {
  Result prep, convert, play, tape;
  std::string prepared, listing, wav, cas, tape_wav;
};

class ChainTest : public harness::Sandbox {
protected:
  // Runs the chain with the Windows programs (under wine) or the Linux ones.
  Chain run_chain(bool linux) {
    auto step = [&](const std::string &name, const std::vector<std::string> &args,
                    const harness::Options &o = harness::Options()) {
      return linux ? run_linux(name, args, o) : run(name, args, o);
    };
    put("twinkle.mid", harness::slurp(MIDIBAS_EXAMPLES "/twinkle.mid"));
    Chain c;
    c.prep = step("midibas-prep", {"twinkle.mid"});
    c.convert = step("midibas", {"twinkle.tvc.mid"}, {"\n"});
    c.play = step("midibas-play", {});
    c.tape = step("midibas-tape", {"--wav", "tape.wav"});
    c.prepared = get("twinkle.tvc.mid");
    c.listing = get("tvcsound.txt");
    c.wav = get("tvcsound.wav");
    c.cas = get("tvcsound.cas");
    c.tape_wav = get("tape.wav");
    return c;
  }
};

// The DATA items of a listing, in order.
std::vector<long> data_items(const std::string &listing) {
  std::vector<long> items;
  size_t at = 0;
  while ((at = listing.find(" data ", at)) != std::string::npos) {
    at += 6;
    size_t end = listing.find("\r\n", at);
    std::string line = listing.substr(at, end - at);
    size_t p = 0;
    while (p <= line.size()) {
      size_t comma = line.find(',', p);
      if (comma == std::string::npos)
        comma = line.size();
      items.push_back(std::stol(line.substr(p, comma - p)));
      p = comma + 1;
    }
  }
  return items;
}

uint32_t le32(const std::string &s, size_t at) {
  return (uint32_t)(unsigned char)s[at] | (uint32_t)(unsigned char)s[at + 1] << 8 |
         (uint32_t)(unsigned char)s[at + 2] << 16 | (uint32_t)(unsigned char)s[at + 3] << 24;
}

TEST_F(ChainTest, TwinkleFromDownloadToSound) {
  Chain c = run_chain(!harness::windows());
  ASSERT_EQ(c.prep.status, 0) << c.prep.err;
  ASSERT_EQ(c.convert.status, 0) << c.convert.out;
  ASSERT_EQ(c.play.status, 0) << c.play.err;

  // The melody (channel 1): six phrases, twice. The listing must sound
  // exactly its notes in order, in the target's pitch values; a long note
  // may be struck again, so repeats of one pitch are taken as one.
  const int phrase[3][7] = {
      {60, 60, 67, 67, 69, 69, 67}, {65, 65, 64, 64, 62, 62, 60}, {67, 67, 65, 65, 64, 64, 62}};
  const std::map<int, long> pitch = {{60, 3349}, {62, 3431}, {64, 3503}, {65, 3537},
                                     {67, 3598}, {69, 3652}};
  std::vector<long> expected;
  for (int round = 0; round < 2; round++)
    for (int p : {0, 1, 2, 2, 0, 1})
      for (int key : phrase[p])
        if (expected.empty() || expected.back() != pitch.at(key))
          expected.push_back(pitch.at(key));

  std::vector<long> items = data_items(c.listing);
  ASSERT_GE(items.size(), 4u);
  ASSERT_EQ(items[items.size() - 2], -1);
  ASSERT_EQ(items.back(), -1);
  std::vector<long> sounded;
  long units = 0;
  for (size_t i = 0; i + 3 < items.size(); i += 2) {
    units += items[i + 1] + 4;
    if (items[i] != 4095 && (sounded.empty() || sounded.back() != items[i]))
      sounded.push_back(items[i]);
  }
  EXPECT_EQ(sounded, expected);
  EXPECT_GE(std::count(c.listing.begin(), c.listing.end(), '\n'), 9 + 4);  // several DATA lines

  // The tune lasts from its first note to the end of its last: 12 bars at
  // 100 a minute, 11 at 120, then the last bar at 80 a minute, whose half
  // note sounds for nine tenths of its value; in 20 ms units.
  double seconds = 12 * 4 * 0.6 + 11 * 4 * 0.5 + 2 * 0.75 + 1.8 * 0.75;
  EXPECT_NEAR(units, seconds / 0.02, 3.0);

  // The WAV: 16-bit mono PCM at 44100 Hz, as long as the listing plays.
  ASSERT_GE(c.wav.size(), 44u);
  EXPECT_EQ(c.wav.substr(0, 4), "RIFF");
  EXPECT_EQ(c.wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(le32(c.wav, 24), 44100u);
  size_t data = c.wav.find("data");
  ASSERT_NE(data, std::string::npos);
  EXPECT_EQ(le32(c.wav, data + 4), c.wav.size() - data - 8);
  EXPECT_NEAR((double)le32(c.wav, data + 4) / 2, units * 0.02 * 44100, 1.0);

  // The tape: midibas-prep foretold the size of the program the listing
  // makes, in the words midibas-tape uses.
  ASSERT_EQ(c.tape.status, 0) << c.tape.err;
  const std::string whole = "midibas reads it whole, ";
  size_t at = c.prep.err.find(whole);
  ASSERT_NE(at, std::string::npos) << c.prep.err;
  std::string size = c.prep.err.substr(at + whole.size());
  size = size.substr(0, size.find("\r\n"));
  EXPECT_EQ(size.substr(size.find(' ')), " bytes of program, fits the 32K model");
  EXPECT_NE(c.tape.err.find(" lines, " + size + " -> tvcsound.cas, "), std::string::npos)
      << c.tape.err;
  EXPECT_EQ(c.cas.size(), 144 + std::stoul(size));
  EXPECT_FALSE(c.tape_wav.empty());
}

// Under a file-size limit every companion fails its write with a message
// and status 1 instead of being killed by SIGXFSZ: its temporary file is
// removed and the output written before stays as it was.
class ChainOnLinux : public ChainTest {};

TEST_F(ChainOnLinux, FileSizeLimit) {
  run_chain(true);
  struct Case {
    std::string program;
    std::vector<std::string> args;
    std::string output;
    long limit;
  } cases[] = {
      {"midibas-prep", {"twinkle.mid"}, "twinkle.tvc.mid", 100},
      {"midibas-play", {}, "tvcsound.wav", 4096},
      {"midibas-tape", {"--wav", "tape.wav"}, "tape.wav", 4096},
  };
  std::vector<std::string> before = files();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.program);
    std::string old = get(c.output);
    ASSERT_GT((long)old.size(), c.limit);
    put(c.output, "older");
    harness::Options o;
    o.fsize_limit = c.limit;
    Result r = run(c.program, c.args, o);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.program + ": cannot write " + c.output +
                         ": too large for the file-size limit\r\n");
    EXPECT_EQ(get(c.output), "older");
    EXPECT_EQ(files(), before);  // no temporary file left
  }
}

class ChainOnWindows : public ChainTest {};

TEST_F(ChainOnWindows, TheLinuxProgramsBytes) {
  Chain win = run_chain(false);
  for (const std::string &name : files())
    ASSERT_EQ(unlink(path(name).c_str()), 0);
  Chain lin = run_chain(true);
  EXPECT_EQ(win.prep.status, lin.prep.status);
  EXPECT_EQ(win.prep.err, lin.prep.err);
  EXPECT_EQ(win.convert.out, lin.convert.out);
  EXPECT_EQ(win.play.err, lin.play.err);
  EXPECT_EQ(win.tape.err, lin.tape.err);
  EXPECT_TRUE(win.prepared == lin.prepared) << "twinkle.tvc.mid differs";
  EXPECT_TRUE(win.listing == lin.listing) << "tvcsound.txt differs";
  EXPECT_TRUE(win.wav == lin.wav) << "tvcsound.wav differs";
  EXPECT_TRUE(win.cas == lin.cas) << "tvcsound.cas differs";
  EXPECT_TRUE(win.tape_wav == lin.tape_wav) << "tape.wav differs";
  EXPECT_FALSE(lin.wav.empty());
}

}  // namespace
