// midibas-tape --check end to end: the tape files and tape sounds the
// program writes read back whole, also after the harm a real recording
// does to them (made by sox, and by wow.py for a drifting speed); damaged
// ones report exactly what failed and where; --listing gives back the
// listing as the machine spells it.
#include <math.h>
#include <stdint.h>

#include <regex>
#include <string>
#include <vector>

#include "../play/listings.h"
#include "harness.h"
#include "judges.h"

namespace {

using harness::crlf;
using harness::Result;
using listings::Pairs;

// The listing as the machine's LIST shows it: its numbered lines, letters
// outside quotes raised, each ending CR LF. (A listing midibas writes has
// lower case only in its keywords and the variable g.)
std::string machine_spelling(const std::string &listing) {
  std::string out;
  size_t at = 0;
  while (at < listing.size()) {
    size_t end = listing.find('\n', at);
    if (end == std::string::npos)
      end = listing.size();
    std::string line = listing.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.find_first_not_of(' ') == std::string::npos)
      continue;
    bool quoted = false;
    for (char &c : line) {
      if (c == '"')
        quoted = !quoted;
      if (!quoted && c >= 'a' && c <= 'z')
        c = (char)(c - 'a' + 'A');
    }
    out += line + "\r\n";
  }
  return out;
}

// One program's line of the report.
struct Program {
  std::string file, name;
  double start = 0;
  size_t bytes = 0;
  unsigned read = 0, sectors = 0;
  double speed = 0, level = 0;
  bool clipped = false, whole = false;
};

std::vector<Program> programs(const std::string &report) {
  static const std::regex line(
      "([^:\r\n]+): ([A-Z0-9]+) at ([0-9]+):([0-9][0-9]\\.[0-9]): ([0-9]+) bytes, header and "
      "([0-9]+) of ([0-9]+) data sectors? read, speed ([0-9]+\\.[0-9])%, level (-?[0-9]+\\.[0-9]) "
      "dB(, [0-9]+ samples? clipped)?: (whole|FAILED)\r");
  std::vector<Program> out;
  for (std::sregex_iterator m(report.begin(), report.end(), line), end; m != end; ++m) {
    Program p;
    p.file = (*m)[1];
    p.name = (*m)[2];
    p.start = std::stod((*m)[3]) * 60 + std::stod((*m)[4]);
    p.bytes = std::stoul((*m)[5]);
    p.read = (unsigned)std::stoul((*m)[6]);
    p.sectors = (unsigned)std::stoul((*m)[7]);
    p.speed = std::stod((*m)[8]);
    p.level = std::stod((*m)[9]);
    p.clipped = (*m)[10].matched;
    p.whole = (*m)[11] == "whole";
    out.push_back(p);
  }
  return out;
}

// A WAV file of 16-bit mono samples.
std::string wav_file(const std::vector<int16_t> &samples, long rate) {
  auto u32 = [](uint32_t v) {
    return std::string{(char)(v & 0xFF), (char)(v >> 8 & 0xFF), (char)(v >> 16 & 0xFF),
                       (char)(v >> 24)};
  };
  uint32_t bytes = (uint32_t)samples.size() * 2;
  std::string s = "RIFF" + u32(36 + bytes) + "WAVEfmt " + u32(16) + std::string("\x01\x00\x01\x00", 4) +
                  u32((uint32_t)rate) + u32((uint32_t)rate * 2) + std::string("\x02\x00\x10\x00", 4) +
                  "data" + u32(bytes);
  for (int16_t v : samples) {
    s += (char)((uint16_t)v & 0xFF);
    s += (char)((uint16_t)v >> 8);
  }
  return s;
}

int16_t sample(const std::string &wav, size_t n) {
  return (int16_t)((unsigned char)wav[44 + 2 * n] | (unsigned char)wav[45 + 2 * n] << 8);
}

// The WAV with the cycle after the first upward zero crossing past
// sample `at` turned into a cycle of the other tone: a 0 read as a 1 or a
// 1 as a 0, the bits' sequence otherwise whole.
std::string turn_cycle(const std::string &wav, size_t at) {
  std::vector<int16_t> samples((wav.size() - 44) / 2);
  for (size_t n = 0; n < samples.size(); n++)
    samples[n] = sample(wav, n);
  size_t c0 = 0, c1 = 0;
  for (size_t n = at; n + 1 < samples.size() && c1 == 0; n++)
    if (samples[n] < 0 && samples[n + 1] >= 0)
      (c0 == 0 ? c0 : c1) = n + 1;
  bool zero = c1 - c0 > 44100 / 2128;
  size_t length = (size_t)lround(44100.0 / (zero ? 2577 : 1812));
  std::vector<int16_t> turned(samples.begin(), samples.begin() + (long)c0);
  for (size_t i = 0; i < length; i++)
    turned.push_back((int16_t)lround(23170 * sin(2 * M_PI * (double)i / (double)length)));
  turned.insert(turned.end(), samples.begin() + (long)c1, samples.end());
  return wav_file(turned, 44100);
}

// A listing of 100 pairs: a program of 947 bytes, 4 sectors. Its tape
// sound: 1 s of silence, 10240 leader cycles (4.81 s), the header block
// (about 0.12 s), 1 s of silence, 5120 leader cycles (2.41 s): the data
// block starts near 9.34 s, and each sector of 261 bytes lasts about
// 0.98 s. At 10.8 s of it lies the middle of sector 2.
const std::string HUNDRED = listings::make(Pairs(100, {3349, 10}));
const double IN_SECTOR_2 = 10.8;

class Check : public harness::Sandbox {
protected:
  Result tape(const std::vector<std::string> &args, const harness::Options &o = {}) const {
    return run("midibas-tape", args, o);
  }

  // A judge's shell command, run in the folder; sox in its repeatable
  // mode (its noise and dither the same on every run).
  void shell(std::string command) const {
    for (size_t at = 0; (at = command.find("sox ", at)) != std::string::npos; at += 7)
      command.replace(at, 4, "sox -R ");
    std::string report;
    ASSERT_TRUE(harness::run_judge("cd '" + dir + "' && " + command, &report))
        << command << "\n" << report;
  }

  // A real tune's listing, song.txt: a bundled MIDI file through
  // midibas-prep and midibas. (Not tune.txt: on Windows that would be the
  // file TUNE.txt, the listing --listing writes for TUNE.)
  void chain(const std::string &tune) const {
    put(tune + ".mid", harness::slurp(std::string(MIDIBAS_EXAMPLES) + "/" + tune + ".mid"));
    Result r = run("midibas-prep", {"-q", tune + ".mid", "tune.tvc.mid"});
    ASSERT_EQ(r.status, 0) << r.err;
    harness::Options enter;
    enter.input = "\n";
    r = run("midibas", {"tune.tvc.mid"}, enter);
    ASSERT_EQ(r.status, 0);
    put("song.txt", get("tvcsound.txt"));
  }

  // Writes the listing as song.txt, its tape file tune.cas and its tape
  // sound tune.wav, named TUNE.
  void write_tape(const std::string &listing, const std::vector<std::string> &more = {}) const {
    put("song.txt", listing);
    std::vector<std::string> args = {"-q", "-n", "TUNE", "-w", "tune.wav"};
    args.insert(args.end(), more.begin(), more.end());
    args.insert(args.end(), {"song.txt", "tune.cas"});
    Result r = tape(args);
    ASSERT_EQ(r.status, 0) << r.err;
  }
};

TEST_F(Check, ReadsBackWhatItWrites) {
  put("tvcsound.txt", listings::line300("3349,10,4095,4,3598,33,4095,3,-1,-1"));
  ASSERT_EQ(tape({"-q", "-w", "tape.wav"}).status, 0);
  Result r = tape({"--check", "tvcsound.cas", "tape.wav"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, crlf({
                       "tvcsound.cas: TVCSOUND, 152 bytes, 9 lines (220 to 300): whole",
                       "tape.wav: 44100 Hz, 16-bit, 1 channel, 0:11.0",
                       "tape.wav: TVCSOUND at 0:01.0: 152 bytes, header and 1 of 1 data sector "
                       "read, speed 100.0%, level -3.1 dB: whole",
                       "tape.wav: 1 program, 1 read whole",
                   }));
  EXPECT_EQ(files(), (std::vector<std::string>{"tape.wav", "tvcsound.cas", "tvcsound.txt"}));
}

// --check --listing of every tape file and tape sound the program writes,
// for the bundled tunes, gives back their listings in the machine's
// spelling.
TEST_F(Check, ListsRealTunesBack) {
  for (const char *tune : {"overview", "ode-to-joy", "twinkle"}) {
    SCOPED_TRACE(tune);
    chain(tune);
    const std::string want = machine_spelling(get("song.txt"));
    ASSERT_GT(want.size(), 200u);
    struct Case {
      std::vector<std::string> args;
      std::string name;
    } cases[] = {
        {{"-n", "TUNE", "-w", "tune.wav"}, "TUNE"},
        {{"--autorun", "-n", "Song2", "-r", "22050", "-w", "tune.wav"}, "SONG2"},
        {{"-n", "tune", "-r", "192000", "-w", "tune.wav"}, "TUNE"},
    };
    for (const Case &c : cases) {
      std::vector<std::string> args = c.args;
      args.insert(args.end(), {"-q", "song.txt", "tune.cas"});
      ASSERT_EQ(tape(args).status, 0);
      for (const char *input : {"tune.cas", "tune.wav"}) {
        SCOPED_TRACE(input);
        // A tape file carries no name: its listing is named after the file.
        std::string name = std::string(input) == "tune.cas" ? "TUNE" : c.name;
        Result r = tape({"--check", "--listing", input});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find(std::string(input) + ": " + name + ": listed in " + name + ".txt\r\n"),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(get(name + ".txt"), want);
        std::remove(path(name + ".txt").c_str());
      }
    }
  }
}

// Every harm of a recording, alone and together, made by sox from the
// program's own tape sound: each still reads whole, every CRC right, at
// the speed and level sox gave it.
TEST_F(Check, DegradedRecordingsReadWhole) {
  REQUIRE_JUDGE(Sox);
  chain("twinkle");
  write_tape(get("song.txt"));
  // Noise 20 dB below the signal (whose RMS is 0.5 of full scale: white
  // noise of RMS 0.05 is uniform to 0.0866), hum at -12 dB of full scale.
  shell("sox -n -r 44100 -b 16 -c 1 noise.wav synth 20 whitenoise vol 0.0866"
        " && sox -n -r 44100 -b 16 -c 1 hum50.wav synth 20 sine 50 vol 0.25"
        " && sox -n -r 44100 -b 16 -c 1 hum60.wav synth 20 sine 60 vol 0.25");
  struct Case {
    const char *file;
    std::string sox;  // from tune.wav
    double speed;     // percent
    double level;     // dB of full scale; 99: clipped
  } cases[] = {
      {"r11025.wav", "sox tune.wav -r 11025 r11025.wav", 100, -3},
      {"r22050.wav", "sox tune.wav -r 22050 r22050.wav", 100, -3},
      {"r192000.wav", "sox tune.wav -r 192000 r192000.wav", 100, -3},
      {"b8.wav", "sox tune.wav -b 8 b8.wav", 100, -3},
      {"b24x.wav", "sox tune.wav -b 24 b24x.wav", 100, -3},  // extensible header
      {"b24.wav", "sox tune.wav -t wavpcm -b 24 b24.wav", 100, -3},
      {"b32.wav", "sox tune.wav -e signed -b 32 b32.wav", 100, -3},
      {"f32.wav", "sox tune.wav -e floating-point -b 32 f32.wav", 100, -3},
      {"f32x.wav", "sox tune.wav -e floating-point -b 32 -c 2 f32x.wav", 100, -3},
      {"stereo.wav", "sox tune.wav -c 2 stereo.wav", 100, -3},
      {"right.wav", "sox tune.wav -c 2 right.wav remix 0 1", 100, -3},
      {"noisyleft.wav", "sox -M noise.wav tune.wav noisyleft.wav", 100, -3},
      {"inverted.wav", "sox tune.wav inverted.wav vol -1", 100, -3},
      {"dc.wav", "sox tune.wav dc.wav dcshift 0.25", 100, -3},
      {"quiet.wav", "sox tune.wav quiet.wav vol -30dB", 100, -33},
      {"quiet8.wav", "sox tune.wav -b 8 quiet8.wav vol -30dB", 100, -33},
      {"clipped.wav", "sox tune.wav clipped.wav vol 12dB", 100, 99},
      // Offset, then clipped on one side: the halves of each cycle uneven.
      {"dcclipped.wav", "sox tune.wav dcclipped.wav dcshift 0.5 vol 12dB", 100, 99},
      {"noisy.wav", "sox -m -v 1 tune.wav -v 1 noise.wav noisy.wav", 100, -3},
      {"hummed50.wav", "sox -m -v 1 tune.wav -v 1 hum50.wav hummed50.wav", 100, -3},
      {"hummed60.wav", "sox -m -v 1 tune.wav -v 1 hum60.wav hummed60.wav", 100, -3},
      {"lowpass.wav", "sox tune.wav lowpass.wav lowpass 6000", 100, -3},
      {"highpass.wav", "sox tune.wav highpass.wav highpass 300", 100, -3},
      {"slow.wav", "sox tune.wav slow.wav speed 0.9 rate 44100", 90, -3},
      {"fast.wav", "sox tune.wav fast.wav speed 1.1 rate 44100", 110, -3},
      {"deck.wav",
       "sox -m -v 1 tune.wav -v 1 noise.wav -v 1 hum50.wav -t wav - | sox - -r 22050 -b 8 deck.wav"
       " speed 0.93 highpass 300 lowpass 6000 vol -0.5 dcshift 0.05",
       93, -9},
      {"card.wav",
       "sox -m -v 1 tune.wav -v 1 noise.wav -v 1 hum60.wav -t wav - | sox - -r 96000 -b 24 -c 2"
       " card.wav speed 1.07 lowpass 6000 highpass 300 vol -24dB",
       107, -27},
  };
  std::vector<std::string> args = {"--check"};
  for (const Case &c : cases) {
    shell(c.sox + " 2>/dev/null");
    args.push_back(c.file);
  }
  Result r = tape(args);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.err, "");
  std::vector<Program> found = programs(r.out);
  ASSERT_EQ(found.size(), sizeof cases / sizeof cases[0]) << r.out;
  for (size_t k = 0; k < found.size(); k++) {
    const Program &p = found[k];
    const Case &c = cases[k];
    SCOPED_TRACE(p.file);
    EXPECT_EQ(p.file, args[k + 1]);
    EXPECT_TRUE(p.whole);
    EXPECT_EQ(p.name, "TUNE");
    EXPECT_EQ(p.bytes, get("tune.cas").size() - 144);
    EXPECT_EQ(p.read, p.sectors);
    EXPECT_NEAR(p.speed, c.speed, 0.3);
    // Said to a tenth of a second.
    EXPECT_NEAR(p.start, 1.0 * 100 / c.speed, 0.11);
    if (c.level == 99) {
      EXPECT_TRUE(p.clipped);
    } else {
      EXPECT_NEAR(p.level, c.level, 1.5);
      EXPECT_FALSE(p.clipped);
    }
    EXPECT_NE(r.out.find(p.file + ": 1 program, 1 read whole\r\n"), std::string::npos);
  }
  // Of two channels the one that holds the tape sound is read.
  EXPECT_NE(r.out.find("right.wav: 44100 Hz, 16-bit, 2 channels, 0:13.9, channel 2 read\r\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("noisyleft.wav: 44100 Hz, 16-bit, 2 channels, 0:20.0, channel 2 read\r\n"),
            std::string::npos)
      << r.out;
}

// A tape machine whose speed drifts slowly, 2% from its slowest to its
// fastest (wow.py, numpy, from a tape sound at 192 kHz).
TEST_F(Check, WowReadsWhole) {
  REQUIRE_JUDGE(Numpy);
  chain("ode-to-joy");
  write_tape(get("song.txt"), {"-r", "192000"});
  struct Case {
    const char *rate, *mean, *period;
  } cases[] = {
      {"44100", "1.0", "3"}, {"44100", "0.92", "1"}, {"22050", "1.08", "2"}, {"48000", "1.0", "0.5"},
  };
  std::vector<std::string> args = {"--check"};
  for (const Case &c : cases) {
    std::string out = std::string("wow") + c.rate + "-" + c.mean + "-" + c.period + ".wav";
    shell(std::string("/usr/bin/python3 " TAPE_WOW " tune.wav ") + out + " " + c.rate + " " +
          c.mean + " 0.01 " + c.period);
    args.push_back(out);
  }
  Result r = tape(args);
  EXPECT_EQ(r.status, 0) << r.out;
  std::vector<Program> found = programs(r.out);
  ASSERT_EQ(found.size(), sizeof cases / sizeof cases[0]) << r.out;
  for (size_t k = 0; k < found.size(); k++) {
    EXPECT_TRUE(found[k].whole) << found[k].file;
    // The leaders are heard at the speed of their moment, within 1% of the mean.
    EXPECT_NEAR(found[k].speed, 100 * std::stod(cases[k].mean), 1.2) << found[k].file;
  }
}

// A side: three programs one after another, with speech, a tone sweeping
// through the tape's tones, silence and noise before, between and after
// them. Each is found where it starts; a dropout in the middle one fails
// that one alone.
TEST_F(Check, ASideOfPrograms) {
  REQUIRE_JUDGE(Sox);
  const char *tunes[] = {"overview", "ode-to-joy", "twinkle"};
  const char *names[] = {"OVERVIEW", "ODE", "TWINKLE"};
  for (int k = 0; k < 3; k++) {
    chain(tunes[k]);
    ASSERT_EQ(tape({"-q", "-n", names[k], "-w", std::string(names[k]) + ".wav", "song.txt"}).status,
              0);
  }
  shell("sox -n -r 44100 -b 16 -c 1 speech.wav synth 2 pinknoise band 800 600 tremolo 5 90 vol 0.5"
        " && sox -n -r 44100 -b 16 -c 1 sweep.wav synth 1.5 sine 300-3500 vol 0.5"
        " && sox -n -r 44100 -b 16 -c 1 hiss.wav synth 1 whitenoise vol 0.05"
        " && sox speech.wav OVERVIEW.wav sweep.wav ODE.wav hiss.wav TWINKLE.wav speech.wav"
        " side.wav pad 0.5@0");
  auto seconds = [this](const std::string &wav) { return (get(wav).size() - 44) / 2 / 44100.0; };
  // Each tape sound starts with a second of silence before its leader.
  double starts[3];
  starts[0] = 0.5 + 2 + 1;
  starts[1] = starts[0] - 1 + seconds("OVERVIEW.wav") + 1.5 + 1;
  starts[2] = starts[1] - 1 + seconds("ODE.wav") + 1 + 1;
  Result r = tape({"--check", "side.wav"});
  EXPECT_EQ(r.status, 0) << r.out;
  std::vector<Program> found = programs(r.out);
  ASSERT_EQ(found.size(), 3u) << r.out;
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(found[k].name, names[k]);
    EXPECT_TRUE(found[k].whole) << r.out;
    EXPECT_NEAR(found[k].start, starts[k], 0.11) << names[k];
  }
  EXPECT_NE(r.out.find("side.wav: 3 programs, 3 read whole\r\n"), std::string::npos);

  // 20 ms of silence in the middle program's second data sector.
  std::string side = get("side.wav");
  size_t from = 44 + 2 * (size_t)((starts[1] - 1 + IN_SECTOR_2) * 44100);
  side.replace(from, 2 * 882, 2 * 882, '\0');
  put("side.wav", side);
  r = tape({"--check", "side.wav"});
  EXPECT_EQ(r.status, 1) << r.out;
  found = programs(r.out);
  ASSERT_EQ(found.size(), 3u) << r.out;
  EXPECT_TRUE(found[0].whole && found[2].whole) << r.out;
  EXPECT_FALSE(found[1].whole);
  EXPECT_EQ(found[1].read + 1, found[1].sectors) << r.out;
  EXPECT_NE(r.out.find("side.wav: ODE: data sector 2 at "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("side.wav: 3 programs, 2 read whole\r\n"), std::string::npos) << r.out;
}

// A damaged tape file reports what is wrong and where (byte offsets in
// the file); the worked example's file is 296 bytes: 144 of headers and a
// program of 152 whose lines start at 0 (220), 9 (230), 18 (240), 36
// (250), 54 (270), 72 (280), 90 (290), 99 (295), 110 (300), and its
// closing 00 at 151.
TEST_F(Check, DamagedTapeFiles) {
  put("tvcsound.txt", listings::line300("3349,10,4095,4,3598,33,4095,3,-1,-1"));
  ASSERT_EQ(tape({"-q"}).status, 0);
  const std::string cas = get("tvcsound.cas");
  ASSERT_EQ(cas.size(), 296u);
  std::string long_line = cas, out_of_order = cas, unclosed = cas.substr(0, 295);
  long_line[144 + 110] = 64;
  out_of_order[144 + 36 + 1] = (char)200;
  unclosed[4] = 295 % 128;
  unclosed[130] = (char)151;
  struct Case {
    std::string bytes;
    std::vector<std::string> report;
  } cases[] = {
      {cas.substr(0, 200),
       {"bad.cas: BAD, 152 bytes, 4 lines (220 to 250): FAILED",
        "bad.cas: BAD: the file is 200 bytes, its first bytes give 296",
        "bad.cas: BAD: its program header gives 152 bytes of program, the file holds 56",
        "bad.cas: BAD: the line at byte 198 is cut short after 2 of its 18 bytes"}},
      {long_line,
       {"bad.cas: BAD, 152 bytes, 8 lines (220 to 295): FAILED",
        "bad.cas: BAD: line 300 at byte 254: its length 64 runs 22 bytes past the end"}},
      {out_of_order,
       {"bad.cas: BAD, 152 bytes, 3 lines (220 to 240): FAILED",
        "bad.cas: BAD: line 200 at byte 180: the number does not rise (it follows line 240)"}},
      {unclosed,
       {"bad.cas: BAD, 151 bytes, 9 lines (220 to 300): FAILED",
        "bad.cas: BAD: no closing 00 after line 300: the program ends at byte 295"}},
      {cas.substr(0, 100), {"bad.cas: cut short: 100 bytes, less than the 144 of a tape file's headers"}},
      {std::string(300, 'x'), {"bad.cas: not a tape file: it starts with 0x78, not 0x11"}},
  };
  for (const Case &c : cases) {
    put("bad.cas", c.bytes);
    Result r = tape({"--check", "--listing", "bad.cas"});
    EXPECT_EQ(r.status, 1) << c.report[0];
    EXPECT_EQ(r.out, crlf(c.report));
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(exists("BAD.txt"));
  }
}

// Damaged recordings of the program of 100 pairs: a dropout, an end cut
// off, one bit turned into the other (its cycle replaced by one of the
// other tone), all in data sector 2; and a file of noise.
TEST_F(Check, DamagedRecordings) {
  write_tape(HUNDRED);
  const std::string wav = get("tune.wav");
  const size_t at = (size_t)(IN_SECTOR_2 * 44100);

  std::string dropout = wav;
  dropout.replace(44 + 2 * at, 2 * 882, 2 * 882, '\0');  // 20 ms

  std::string cut = wav.substr(0, 44 + 2 * at);

  // 2 ms in the header block, which follows the first leader at 5.81 s.
  std::string header = wav;
  header.replace(44 + 2 * (size_t)(5.86 * 44100), 2 * 88, 2 * 88, '\0');

  const std::string flipped = turn_cycle(wav, at);

  std::vector<int16_t> hiss(3 * 44100);
  uint32_t seed = 12345;
  for (int16_t &v : hiss) {
    seed = seed * 1664525u + 1013904223u;
    v = (int16_t)(seed >> 16);
  }

  const std::string program = "TUNE at 0:01.0: 947 bytes, header and 3 of 4 data sectors read, "
                              "speed 100.0%, level -3.1 dB: FAILED";
  struct Case {
    const char *file;
    std::string bytes;
    std::vector<std::string> report;
  } cases[] = {
      {"dropout.wav", dropout,
       {"dropout.wav: 44100 Hz, 16-bit, 1 channel, 0:14.1",
        "dropout.wav: " + program,
        "dropout.wav: TUNE: data sector 2 at 0:10.4: wrong CRC",
        "dropout.wav: TUNE: the sound drops out at 0:10.8 for 20.2 ms",
        "dropout.wav: 1 program, 0 read whole"}},
      {"cut.wav", cut,
       {"cut.wav: 44100 Hz, 16-bit, 1 channel, 0:10.8, cut short",
        "cut.wav: TUNE at 0:01.0: 947 bytes, header and 1 of 4 data sectors read, speed 100.0%, "
        "level -3.1 dB: FAILED",
        "cut.wav: TUNE: data sectors 2 to 4 from 0:10.4: not read, the block breaks off",
        "cut.wav: 1 program, 0 read whole"}},
      {"flipped.wav", flipped,
       {"flipped.wav: 44100 Hz, 16-bit, 1 channel, 0:14.1",
        "flipped.wav: " + program,
        "flipped.wav: TUNE: data sector 2 at 0:10.4: wrong CRC",
        "flipped.wav: 1 program, 0 read whole"}},
      {"header.wav", header,
       {"header.wav: 44100 Hz, 16-bit, 1 channel, 0:14.1",
        "header.wav: a program at 0:01.0: 947 bytes, header failed and 4 of 4 data sectors "
        "read, speed 100.0%, level -3.1 dB: FAILED",
        "header.wav: the program at 0:01.0: header sector 0 from 0:05.8: not read whole, bits "
        "lost where the sound drops out",
        "header.wav: the program at 0:01.0: the sound drops out at 0:05.9 for 2.3 ms",
        "header.wav: 1 program, 0 read whole"}},
      {"hiss.wav", wav_file(hiss, 44100),
       {"hiss.wav: 44100 Hz, 16-bit, 1 channel, 0:03.0", "hiss.wav: no program found"}},
  };
  for (const Case &c : cases) {
    put(c.file, c.bytes);
    Result r = tape({"--check", "--listing", c.file});
    EXPECT_EQ(r.status, 1) << c.file;
    EXPECT_EQ(r.out, crlf(c.report));
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(exists("TUNE.txt"));
  }
}

// A dropout of 2 ms (four cycles), or one bit turned, anywhere in the
// data block, from its start near 9.34 s to its end near 13 s: never read
// as good, and it costs the one sector it falls in (none of these places
// lies on a sector's edge).
TEST_F(Check, EveryDamageIsCaught) {
  write_tape(HUNDRED);
  const std::string wav = get("tune.wav");
  std::vector<std::string> args = {"--check"};
  for (int k = 0; k < 12; k++) {
    std::string damaged = wav;
    size_t at = (size_t)((9.4 + 0.3 * k) * 44100);
    damaged.replace(44 + 2 * at, 2 * 88, 2 * 88, '\0');
    std::string name = "drop" + std::to_string(k) + ".wav";
    put(name, damaged);
    args.push_back(name);
  }
  // And one bit turned into the other at the same places.
  for (int k = 0; k < 12; k++) {
    std::string name = "turn" + std::to_string(k) + ".wav";
    put(name, turn_cycle(wav, (size_t)((9.4 + 0.3 * k) * 44100)));
    args.push_back(name);
  }
  Result r = tape(args);
  EXPECT_EQ(r.status, 1);
  std::vector<Program> found = programs(r.out);
  ASSERT_EQ(found.size(), 24u) << r.out;
  for (const Program &p : found) {
    EXPECT_FALSE(p.whole) << p.file;
    EXPECT_EQ(p.sectors, 4u);
    EXPECT_EQ(p.read + 1, p.sectors) << r.out;
    bool dropout = p.file.compare(0, 4, "drop") == 0;
    EXPECT_EQ(r.out.find(p.file + ": TUNE: the sound drops out at ") != std::string::npos, dropout)
        << r.out;
  }
}

TEST_F(Check, RefusesWhatItCannotReadOrWrite) {
  write_tape(HUNDRED);
  Result r = tape({"--check", "none.wav", "tune.cas"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "midibas-tape: cannot read none.wav: no such file or folder\r\n");
  EXPECT_EQ(r.out, "tune.cas: TUNE, 947 bytes, 14 lines (220 to 350): whole\r\n");

  // A WAV of 12-bit samples.
  std::string odd = wav_file({0, 0}, 44100);
  odd[34] = 12;
  put("odd.wav", odd);
  r = tape({"--check", "odd.wav"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "odd.wav: cannot be read: its samples of 12 bits cannot be read\r\n");
  // A file named .wav is a recording, also when it is none.
  put("raw.WAV", std::string(1000, '\x11'));
  r = tape({"--check", "raw.WAV"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "raw.WAV: cannot be read: not a WAV file\r\n");

  // The listing would overwrite a file being checked: TUNE.txt is a tape
  // file named TUNE.
  put("TUNE.txt", get("tune.cas"));
  r = tape({"--check", "--listing", "TUNE.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "TUNE.txt: TUNE, 947 bytes, 14 lines (220 to 350): whole\r\n");
  EXPECT_EQ(r.err, "midibas-tape: TUNE.txt is a file being checked; the listing of TUNE from "
                   "TUNE.txt is not written\r\n");
  EXPECT_EQ(get("TUNE.txt"), get("tune.cas"));
  // Nor a file that holds anything else.
  r = tape({"--check", "--listing", "tune.cas"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "midibas-tape: TUNE.txt holds something else; the listing of TUNE from "
                   "tune.cas is not written\r\n");
  EXPECT_EQ(get("TUNE.txt"), get("tune.cas"));
  std::remove(path("TUNE.txt").c_str());
  // Two programs of one name: the second listing is not written.
  r = tape({"--check", "--listing", "tune.cas", "tune.wav"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "midibas-tape: TUNE.txt is written already; the listing of TUNE from "
                   "tune.wav is not written\r\n");
  EXPECT_EQ(get("TUNE.txt"), machine_spelling(HUNDRED));
  // The same listing again is no harm.
  r = tape({"--check", "--listing", "tune.wav"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(get("TUNE.txt"), machine_spelling(HUNDRED));
}

TEST_F(Check, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    const char *err;
  } cases[] = {
      {{"--check"}, "--check takes the files to check"},
      {{"--listing", "a.cas"}, "--listing goes with --check"},
      {{"--check", "--wav", "x.wav", "a.cas"}, "--check takes no --wav"},
      {{"--check", "-r", "44100", "a.cas"}, "--check takes no --rate"},
      {{"--check", "-q", "a.cas"}, "--check takes no --quiet"},
      {{"--check", "--autorun", "a.cas"}, "--check takes no --autorun"},
      {{"--check", ""}, "an empty file name"},
      {{"--check=yes", "a.cas"}, "option --check takes no value"},
  };
  for (const Case &c : cases) {
    Result r = tape(c.args);
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.err, crlf({std::string("midibas-tape: ") + c.err,
                           "midibas-tape: see midibas-tape --help"}));
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(files().empty());
  }
  Result r = tape({"--check", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("midibas-tape --check [--listing] FILE..."), std::string::npos);
  EXPECT_NE(r.out.find("      --check "), std::string::npos);
}

}  // namespace
