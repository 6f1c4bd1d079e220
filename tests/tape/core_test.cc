// The tape's parts in memory: the worked example, the tape file's header
// around its 128-byte blocks, the data block's sectors, the CRC, names and
// options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../play/listings.h"
#include "blocks.h"
#include "cas.h"
#include "options.h"
#include "tape.h"

namespace {

// Reads two hex digits at a time, so "09dc" gives the bytes 0x09 and 0xDC; a lone digit left at
// the end is dropped.
std::string bytes_of_hex(const std::string &hex) {
  std::string out;
  for (size_t at = 0; at + 1 < hex.size(); at += 2)
    out += (char)std::stoi(hex.substr(at, 2), nullptr, 16);
  return out;
}

// The byte's bits in the other order.
char reversed(char c) {
  // Bit k of the byte moves to bit 7-k: 0x01 becomes 0x80 and 0x98 becomes 0x19.
  unsigned v = (unsigned char)c, r = 0;
  for (int k = 0; k < 8; k++)
    r |= ((v >> k) & 1u) << (7 - k);
  return (char)r;
}

// Going through at(), a read past the end throws and fails the test; the unsigned char cast keeps
// bytes above 0x7F from comparing as negative.
unsigned byte(const std::string &s, size_t at) { return (unsigned char)s.at(at); }

// The worked example: midibas(1)'s example listing of examples/overview.mid.
const std::string EXAMPLE = listings::line300("3349,10,4095,4,3598,33,4095,3,-1,-1");
const std::string EXAMPLE_PROGRAM = bytes_of_hex(
    "09dc00da20333030ff09e600db2047a449ff12f000ed20479aa23120b520ef20323935ff12fa00d5a020bb2047"
    "a4c62032a4b32034ff120e01d5a020bb2047a4c62032a4b32036ff121801d5a020bb2047a4c62049a4b32038ff"
    "092201ef20323330ff0b2701dd225645474522ff292c01fb20333334392c31302c343039352c342c333539382c"
    "33332c343039352c332c2d312c2d31ff00");

TEST(Core, WorkedExample) {
  ASSERT_EQ(EXAMPLE.size(), 257u);
  ASSERT_EQ(EXAMPLE_PROGRAM.size(), 152u);
  tape::Request r;
  r.listing = EXAMPLE;
  tape::Tape t = tape::make_tape(r);
  ASSERT_EQ(t.status, 0) << t.refusal;
  // 296 is the 144 bytes around the program plus its 152; the header's 02 and 28 give 2 blocks of
  // 128 and 40 more, 2 * 128 + 40 = 296.
  ASSERT_EQ(t.cas.size(), 296u);
  EXPECT_EQ(t.cas.substr(0, 6), std::string("\x11\x00\x02\x00\x28\x00", 6));
  EXPECT_EQ(t.cas.substr(6, 122), std::string(122, '\0'));
  // Bytes 130 and 131 hold the program's 152 bytes as 98 00, low byte first; byte 132 is the start
  // flag, 00 here.
  EXPECT_EQ(t.cas.substr(128, 16), std::string("\x00\x01\x98\x00\x00", 5) + std::string(11, '\0'));
  EXPECT_EQ(t.cas.substr(144), EXAMPLE_PROGRAM);
  EXPECT_EQ(t.wav, "");
  EXPECT_EQ(t.summary,
            "midibas-tape: 9 lines, 152 bytes of program, fits the 32K model -> tvcsound.cas");
  EXPECT_TRUE(t.warnings.empty());

  // The listing stays in r, so the second tape differs only by autorun and by asking for a sound
  // file.
  r.autorun = true;
  r.wav_name = "tape.wav";
  t = tape::make_tape(r);
  // Autorun sets the start flag at byte 132 to FF.
  EXPECT_EQ(byte(t.cas, 132), 0xFFu);
  EXPECT_EQ(t.wav.substr(0, 4), "RIFF");
  EXPECT_EQ(t.summary, "midibas-tape: 9 lines, 152 bytes of program, fits the 32K model -> "
                       "tvcsound.cas, 0:11 of tape -> tape.wav");
}

TEST(Core, TapeFileHeaderAroundItsBlocks) {
  // The file is L + 144 bytes: whole 128-byte blocks and the rest.
  const struct {
    size_t length;
    unsigned blocks, rest;
  } cases[] = {
      {1, 1, 17},     {111, 1, 127},  {112, 2, 0},    {113, 2, 1},    {239, 2, 127},
      {240, 3, 0},    {241, 3, 1},    {65280, 511, 16}, {65263, 510, 127}, {65264, 511, 0},
  };
  for (const auto &c : cases) {
    std::string f = tape::cas_file(std::string(c.length, 'x'), false);
    ASSERT_EQ(f.size(), c.length + 144);
    EXPECT_EQ(byte(f, 0), 0x11u);
    EXPECT_EQ(byte(f, 2) | byte(f, 3) << 8, c.blocks) << c.length;
    EXPECT_EQ(byte(f, 4), c.rest) << c.length;
    // The program length sits in 16 bits, which still holds 65280.
    EXPECT_EQ(byte(f, 130) | byte(f, 131) << 8, c.length);
    EXPECT_EQ((byte(f, 2) | byte(f, 3) << 8) * 128 + byte(f, 4), f.size());
  }
}

TEST(Core, CrcCheckValue) {
  EXPECT_EQ(tape::crc16(reinterpret_cast<const unsigned char *>("123456789"), 9), 0x9184);
  // An empty run gives 0, and a null pointer with a length of 0 is accepted.
  EXPECT_EQ(tape::crc16(nullptr, 0), 0);
}

TEST(Core, DataBlockSectors) {
  const struct {
    size_t length;
    std::vector<size_t> sectors;
  } cases[] = {
      {1, {1}}, {255, {255}}, {256, {256}}, {257, {256, 1}}, {512, {256, 256}}, {513, {256, 256, 1}},
  };
  for (const auto &c : cases) {
    std::string program;
    for (size_t k = 0; k < c.length; k++)
      program += (char)(k * 7);
    std::string b = tape::data_block(program);
    EXPECT_EQ(b.substr(0, 5), std::string("\x00\x6A\x00\x11\x00", 5));
    // The data block opens with 00 6A 00 11 00, and byte 5 counts its sectors.
    ASSERT_EQ(byte(b, 5), c.sectors.size()) << c.length;
    size_t at = 6, from = 0;
    for (size_t k = 0; k < c.sectors.size(); k++) {
      size_t size = c.sectors[k];
      EXPECT_EQ(byte(b, at), k + 1);
      // A sector holds at most 256 bytes; a full one writes its size byte as 256 & 0xFF = 0.
      EXPECT_EQ(byte(b, at + 1), size & 0xFF);
      EXPECT_EQ(b.substr(at + 2, size), program.substr(from, size));
      EXPECT_EQ(byte(b, at + 2 + size), k + 1 == c.sectors.size() ? 0xFFu : 0u);
      // A CRC run on over its own value, fed most significant bit first,
      // ends at zero: it covers the sector through its flag, on the first
      // sector the block's six bytes too.
      size_t start = k == 0 ? 0 : at, end = at + 3 + size;
      std::string covered = b.substr(start, end - start);
      covered += reversed(b[end + 1]);
      covered += reversed(b[end]);
      EXPECT_EQ(tape::crc16(reinterpret_cast<const unsigned char *>(covered.data()), covered.size()),
                0)
          << c.length << " sector " << k + 1;
      at = end + 2;
      from += size;
    }
    // Nothing may follow the last sector's CRC.
    EXPECT_EQ(at, b.size());
  }
}

TEST(Core, HeaderBlock) {
  std::string h = tape::header_block("TVCSOUND", tape::program_header(152, false));
  // program_header(152, false) gives the same 16 bytes the tape file holds at 128, here 00 01 98
  // 00 and twelve zeros; the block opens like a data block but with FF as its third byte.
  std::string want("\x00\x6A\xFF\x11\x00\x01\x00\x19\x08TVCSOUND\x00\x01\x98\x00", 21);
  want += std::string(12, '\0');
  want += '\0';
  ASSERT_EQ(h.size(), want.size() + 2);
  EXPECT_EQ(h.substr(0, want.size()), want);
  uint16_t crc = tape::crc16(reinterpret_cast<const unsigned char *>(want.data()), want.size());
  // Unlike a sector's, the header's CRC is checked directly: crc16 over all 34 bytes, stored low
  // byte first.
  EXPECT_EQ(byte(h, want.size()) | byte(h, want.size() + 1) << 8, crc);
}

TEST(Core, Names) {
  const struct {
    const char *listing, *cas, *name;
  } cases[] = {
      {"tvcsound.txt", "tvcsound.cas", "TVCSOUND"},
      {"songs/my-song.v2.txt", "songs/my-song.v2.cas", "MYSONGV2"},
      {"C:\\tunes\\Ode to joy.TXT", "C:\\tunes\\Ode to joy.cas", "ODETOJOY"},
      {"a.b/listing", "a.b/listing.cas", "LISTING"},
      {"dir/.hidden", "dir/.hidden.cas", "HIDDEN"},
      {"averyveryverylongname.txt", "averyveryverylongname.cas", "AVERYVERYV"},
      {"---.txt", "---.cas", "TUNE"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(tape::cas_name_for(c.listing), c.cas);
    EXPECT_EQ(tape::tape_name_for(c.listing), c.name);
  }
  // Lowercase letters are accepted: tune and Song2 are valid names.
  for (const char *good : {"A", "tune", "ABCDEFGHIJ", "0123456789", "Song2"})
    EXPECT_TRUE(tape::valid_tape_name(good)) << good;
  for (const char *bad : {"", "ABCDEFGHIJK", "MY SONG", "MY-SONG", "\xC9"})
    EXPECT_FALSE(tape::valid_tape_name(bad)) << bad;
}

TEST(Core, Options) {
  // With no arguments the listing is tvcsound.txt, the CAS name follows from it, no sound is made
  // and the rate is 44100.
  tape::ParsedOptions p = tape::parse_options({});
  EXPECT_EQ(p.error, "");
  EXPECT_EQ(p.options.listing, "tvcsound.txt");
  EXPECT_EQ(p.options.cas, "tvcsound.cas");
  EXPECT_EQ(p.options.wav, "");
  EXPECT_EQ(p.options.rate, 44100);
  // A short option takes its value from the next argument or joined to it, as -r22050, a long one
  // after =; the first two plain arguments are the listing and the CAS file.
  p = tape::parse_options({"-w", "t.wav", "--name=song", "--autorun", "-r22050", "-q", "a.txt", "b.cas"});
  EXPECT_EQ(p.error, "");
  EXPECT_EQ(p.options.wav, "t.wav");
  EXPECT_EQ(p.options.name, "song");
  EXPECT_TRUE(p.options.autorun);
  EXPECT_EQ(p.options.rate, 22050);
  EXPECT_TRUE(p.options.quiet);
  EXPECT_EQ(p.options.listing, "a.txt");
  EXPECT_EQ(p.options.cas, "b.cas");
  // After -- a leading dash no longer marks an option, and the CAS name still follows from the
  // listing.
  p = tape::parse_options({"--", "-x.txt"});
  EXPECT_EQ(p.options.listing, "-x.txt");
  EXPECT_EQ(p.options.cas, "-x.cas");
}

TEST(Core, RequestsTheCommandLineWouldRefuse) {
  tape::Request r;
  r.listing = EXAMPLE;
  r.name = "MY SONG";
  // make_tape checks the request itself, refusing with status 2 and writing no tape, as the
  // command line would for a usage error.
  tape::Tape t = tape::make_tape(r);
  EXPECT_EQ(t.status, 2);
  EXPECT_EQ(t.refusal, "midibas-tape: --name takes 1 to 10 of A-Z and 0-9, not \"MY SONG\"");
  // The name is cleared so that only the rate, below 22050, is refused.
  r.name = "";
  r.rate = 8000;
  t = tape::make_tape(r);
  EXPECT_EQ(t.status, 2);
  EXPECT_EQ(t.refusal,
            "midibas-tape: --rate takes 22050 to 192000 samples a second, not \"8000\"");
  EXPECT_EQ(t.cas, "");
}

}  // namespace

namespace {

tape::SideProgram side_program(const std::string &listing, const std::string &name) {
  // The fourth field, empty here, is the program's own tape name; the fifth, set with an empty
  // listing in RequestsRefused, comes back as the refusal for a listing that could not be had.
  return {listing, name + ".txt", name + ".cas", "", ""};
}

// A side of one program is that program's lone tape sound: nothing comes
// after its last second of silence.
TEST(Side, OneProgramIsItsTape) {
  tape::SideRequest s;
  s.programs = {side_program(EXAMPLE, "ODE")};
  s.rate = 22050;
  tape::Side side = tape::make_side(s);
  ASSERT_EQ(side.status, 0) << side.refusal;
  tape::Request r;
  r.listing = EXAMPLE;
  // The listing name ODE.txt gives make_tape the same tape name ODE as the side's program, and the
  // rates match, so the sounds can be compared byte for byte.
  r.listing_name = "ODE.txt";
  r.wav_name = "x.wav";
  r.rate = 22050;
  tape::Tape t = tape::make_tape(r);
  // The comparison is made with == inside EXPECT_TRUE so that a mismatch does not print both
  // sounds.
  EXPECT_TRUE(side.wav == t.wav);
  ASSERT_EQ(side.tapes.size(), 1u);
  EXPECT_EQ(side.tapes[0].cas, t.cas);
  // Each tape keeps its CAS bytes, but the sound belongs only to the side; the summary gives each
  // program's start time, 0:00 for the first.
  EXPECT_EQ(side.tapes[0].wav, "");
  EXPECT_EQ(side.summary, "midibas-tape: side.wav: 1 program, 0:11 of tape: 0:00 ODE");
}

// What the page may hand in that the command line never does: names given,
// a gap out of range, nothing at all; and a listing that could not be had
// refuses the side at its turn, after a bad one before it.
TEST(Side, RequestsRefused) {
  const std::string cut = listings::line300("3349,10");
  struct Case {
    std::vector<tape::SideProgram> programs;
    double gap;
    int status;
    const char *refusal;
  } cases[] = {
      {{}, 2, 2, "--side takes one LISTING or more"},
      {{side_program(EXAMPLE, "A")}, 0.3, 2, "--gap takes 0.5 to 60 seconds, not \"0.3\""},
      {{side_program(EXAMPLE, "A")}, 61, 2, "--gap takes 0.5 to 60 seconds, not \"61\""},
      {{{EXAMPLE, "a.txt", "a.cas", "two words", ""}}, 2, 2,
       "--name takes 1 to 10 of A-Z and 0-9, not \"two words\""},
      {{{EXAMPLE, "a.txt", "a.cas", "WALTZ", ""}, {EXAMPLE, "b.txt", "b.cas", "waltz", ""}}, 2, 1,
       "a.txt and b.txt both give the name WALTZ on the tape; rename one of them"},
      {{side_program(EXAMPLE, "A"), side_program(cut, "B"), {"", "C.txt", "C.cas", "", "no C"}},
       2, 1,
       "B.txt: cut short after line 300: its DATA never reaches the pair -1,-1, so the program "
       "would stop with an error at its end"},
      {{side_program(EXAMPLE, "A"), {"", "C.txt", "C.cas", "", "no C"}, side_program(cut, "B")},
       2, 1, "no C"},
  };
  // Status 2 marks what the request itself gets wrong, and 1 a clash or a bad listing; waltz is
  // taken as WALTZ, so the two programs clash. Programs are checked in order: the cut B refuses
  // before the missing C, and C refuses before B.
  for (const Case &c : cases) {
    tape::SideRequest s;
    s.programs = c.programs;
    s.gap = c.gap;
    tape::Side side = tape::make_side(s);
    EXPECT_EQ(side.status, c.status) << c.refusal;
    EXPECT_EQ(side.refusal, std::string("midibas-tape: ") + c.refusal);
    // A refused side yields neither a sound nor any tapes.
    EXPECT_EQ(side.wav, "");
    EXPECT_TRUE(side.tapes.empty());
  }
}

}  // namespace
