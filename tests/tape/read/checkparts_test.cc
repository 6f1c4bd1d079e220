// The parts --check reads with: the codes back to their words, a stored
// program listed back, and the WAV headers of recordings.
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>

#include "listing.h"
#include "program.h"
#include "readback.h"
#include "tokens.h"
#include "wavein.h"

namespace {

// Every code's word, typed alone, is stored as that code.
TEST(TokenWords, EachWordStoresAsItsCode) {
  // Counts the codes that have a word, so the total after the loop catches a word gained or lost
  // in the table, not only a wrong spelling.
  int words = 0;
  // The counter is unsigned so the loop can reach 256 and stop; an unsigned char counter would
  // wrap to 0 and never end.
  for (unsigned code = 0; code < 256; code++) {
    const char *word = tape::token_word((unsigned char)code);
    // A null word marks a code that has none, such as a typed character.
    if (word == nullptr)
      continue;
    words++;
    // A fresh string each pass, so the comparison sees only this word's bytes.
    std::string stored;
    tape::tokenize(word, &stored);
    EXPECT_EQ(stored, std::string(1, (char)code)) << word;
  }
  // 0x95 to 0xFE, less the four unknown codes.
  EXPECT_EQ(words, 0xFE - 0x95 + 1 - 4);
  // A typed letter, one of the four codes with no word, and 0xFF, which ends each stored line, all
  // give no word.
  EXPECT_EQ(tape::token_word('A'), nullptr);
  EXPECT_EQ(tape::token_word(0xA9), nullptr);
  EXPECT_EQ(tape::token_word(0xFF), nullptr);
}

// A listing already in the machine's spelling comes back as typed.
TEST(ListStored, GivesBackTheMachinesSpelling) {
  const std::string listing =
      "10 REM mixed Case text: PRINT stays\r\n"
      "20 PRINT\"a quoted goto\";A$:GOTO 10\r\n"
      "30 DATA -1,-1,\"x:y\":PRINT 5!a comment\r\n"
      "40 IF G=-1 THEN GOTO 295\r\n"
      "50 SOUND; PITCH G,DURATION 2,VOLUME 8\r\n"
      "60 A=INKEY$:INK 3:X=2>=1<>0\r\n"
      "70\r\n"
      "9999 END\r\n";
  tape::ReadResult read = tape::read_listing(listing);
  ASSERT_TRUE(read.ok);
  tape::ProgramResult program = tape::make_program(read.lines);
  ASSERT_TRUE(program.ok);
  tape::StoredCheck check = tape::check_stored(program.bytes);
  EXPECT_TRUE(check.ok) << check.fault;
  // The counts come from walking the stored program: 8 lines, numbered 10 to 9999.
  EXPECT_EQ(check.lines, 8u);
  EXPECT_EQ(check.first, 10u);
  EXPECT_EQ(check.last, 9999u);
  // The listing comes back byte for byte, CRLF ends included.
  EXPECT_EQ(tape::list_stored(program.bytes), listing);
}

// Little-endian, as WAV headers store sizes and rates; for example, 44100 gives 44 AC 00 00.
std::string u32(uint32_t v) {
  return std::string{(char)(v & 0xFF), (char)(v >> 8 & 0xFF), (char)(v >> 16 & 0xFF),
                     (char)(v >> 24)};
}

std::string u16(unsigned v) { return std::string{(char)(v & 0xFF), (char)(v >> 8 & 0xFF)}; }

std::string format_chunk(unsigned tag, unsigned channels, uint32_t rate, unsigned bits) {
  // Bytes per frame: 2 channels of 8 bits give 2, so the byte rate at 8000 Hz is 16000.
  unsigned align = channels * bits / 8;
  return "fmt " + u32(16) + u16(tag) + u16(channels) + u32(rate) + u32(rate * align) +
         u16(align) + u16(bits);
}

// The extensible header: the sub-format's GUID starts with the tag.
std::string extensible_chunk(unsigned tag, unsigned channels, uint32_t rate, unsigned bits) {
  unsigned align = channels * bits / 8;
  // The 40 bytes are the 16 common ones, an extension size of 22, the valid bits, a channel mask
  // of 0 and the 16-byte sub-format; 0xFFFE marks this form.
  return "fmt " + u32(40) + u16(0xFFFE) + u16(channels) + u32(rate) + u32(rate * align) +
         u16(align) + u16(bits) + u16(22) + u16(bits) + u32(0) + u16(tag) +
         std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
}

TEST(WavIn, ReadsTheHeadersOfRecordings) {
  // Two zero frames, then 1.0 and -1.0 as little-endian IEEE floats: four mono frames of 4 bytes.
  const std::string four_floats = std::string(8, '\0') + std::string("\x00\x00\x80\x3F", 4) +
                                  std::string("\x00\x00\x80\xBF", 4);
  // An empty why means read_wav accepts the file; only then are frames and cut_short checked.
  struct Case {
    const char *what;
    std::string file;
    std::string why;
    size_t frames;
    bool cut_short;
  } cases[] = {
      {"plain", "RIFF" + u32(0) + "WAVE" + format_chunk(1, 1, 44100, 16) + "data" + u32(4) +
                    "abcd",
       "", 2, false},
      // An odd chunk before the data is padded to an even size.
      {"odd chunk", "RIFF" + u32(0) + "WAVE" + format_chunk(1, 2, 8000, 8) + "LIST" + u32(3) +
                        "xyz" + std::string(1, '\0') + "data" + u32(4) + "abcd",
       "", 2, false},
      {"extensible float", "RIFF" + u32(0) + "WAVE" + extensible_chunk(3, 1, 48000, 32) + "data" +
                               u32(16) + four_floats,
       "", 4, false},
      // A recording still open: its sizes are 0 or FFFFFFFF.
      {"open", "RIFF" + u32(0) + "WAVE" + format_chunk(1, 1, 44100, 16) + "data" +
                   u32(0xFFFFFFFFu) + "abcdef",
       "", 3, false},
      {"cut short", "RIFF" + u32(0) + "WAVE" + format_chunk(1, 1, 44100, 24) + "data" + u32(300) +
                        "abcdefg",
       "", 2, true},
      {"A-law", "RIFF" + u32(0) + "WAVE" + format_chunk(6, 1, 8000, 8) + "data" + u32(2) + "ab",
       "its samples are coded (format 6), not PCM", 0, false},
      {"12-bit", "RIFF" + u32(0) + "WAVE" + format_chunk(1, 1, 8000, 12) + "data" + u32(2) + "ab",
       "its samples of 12 bits cannot be read", 0, false},
      {"slow", "RIFF" + u32(0) + "WAVE" + format_chunk(1, 1, 4000, 16) + "data" + u32(2) + "ab",
       "its rate of 4000 Hz lies outside 8000 to 384000", 0, false},
      {"no data", "RIFF" + u32(0) + "WAVE" + format_chunk(1, 1, 8000, 16), "it has no data chunk",
       0, false},
      {"data first", "RIFF" + u32(0) + "WAVE" + "data" + u32(2) + "ab",
       "its data come before its format", 0, false},
  };
  for (const Case &c : cases) {
    tape::WavIn w;
    EXPECT_EQ(tape::read_wav(c.file, &w), c.why) << c.what;
    if (!c.why.empty())
      continue;
    // Frames count the whole frames of the bytes present. "cut short" has 7 bytes of 3-byte
    // frames, so 2, with 300 promised; "open" counts 6 bytes as 3.
    EXPECT_EQ(w.frames, c.frames) << c.what;
    EXPECT_EQ(w.cut_short, c.cut_short) << c.what;
  }
  // The float samples as they are.
  tape::WavIn w;
  // The loop's WavIn is gone, so the float case is read again.
  ASSERT_EQ(tape::read_wav(cases[2].file, &w), "");
  std::string seen;
  // to_string prints six decimals, hence the expected text.
  tape::for_each_sample(w, 0, [&seen](float x) { seen += std::to_string(x) + " "; });
  EXPECT_EQ(seen, "0.000000 0.000000 1.000000 -1.000000 ");
}

}  // namespace
