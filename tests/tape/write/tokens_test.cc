// The tokenizer: every code, the first match among look-alikes, quotes,
// DATA, REM and '!'; the expected bytes written out by hand from the
// machine's code table.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "tokens.h"

namespace {

// Bytes from hex pairs separated by blanks ("dd 20 41").
std::string hex(const std::string &text) {
  std::string out;
  for (size_t at = 0; at < text.size(); at += 3)
    out += (char)strtol(text.substr(at, 2).c_str(), nullptr, 16);
  return out;
}

std::string stored(const std::string &text) {
  std::string out;
  tape::tokenize(text, &out);
  return out;
}

TEST(Tokens, EveryCodeAloneAndInLowerCase) {
  const struct {
    const char *word;
    int code;
  } codes[] = {
      {")", 0x95},        {"(", 0x96},        {"&", 0x97},       {"+", 0x98},
      {"<", 0x99},        {"=", 0x9A},        {"<=", 0x9B},      {">", 0x9C},
      {"<>", 0x9D},       {">=", 0x9E},       {"^", 0x9F},       {";", 0xA0},
      {"/", 0xA1},        {"-", 0xA2},        {"=<", 0xA3},      {",", 0xA4},
      {"><", 0xA5},       {"=>", 0xA6},       {"#", 0xA7},       {"*", 0xA8},
      {"POLIGON", 0xAB},  {"RECTANGLE", 0xAC}, {"ELLIPSE", 0xAD}, {"BORDER", 0xAE},
      {"USING", 0xAF},    {"AT", 0xB0},       {"ATN", 0xB1},     {"XOR", 0xB2},
      {"VOLUME", 0xB3},   {"TO", 0xB4},       {"THEN", 0xB5},    {"TAB", 0xB6},
      {"STYLE", 0xB7},    {"STEP", 0xB8},     {"RATE", 0xB9},    {"PROMPT", 0xBA},
      {"PITCH", 0xBB},    {"PAPER", 0xBC},    {"PALETTE", 0xBD}, {"PAINT", 0xBE},
      {"OR", 0xBF},       {"ORD", 0xC0},      {"OFF", 0xC1},     {"NOT", 0xC2},
      {"MODE", 0xC3},     {"INK", 0xC4},      {"INKEY$", 0xC5},  {"DURATION", 0xC6},
      {"DELAY", 0xC7},    {"CHARACTER", 0xC8}, {"AND", 0xC9},    {"EXCEPTION", 0xCC},
      {"RENUMBER", 0xCD}, {"FKEY", 0xCE},     {"AUTO", 0xCF},    {"LPRINT", 0xD0},
      {"EXT", 0xD1},      {"VERIFY", 0xD2},   {"TRACE", 0xD3},   {"STOP", 0xD4},
      {"SOUND", 0xD5},    {"SET", 0xD6},      {"SAVE", 0xD7},    {"RUN", 0xD8},
      {"RETURN", 0xD9},   {"RESTORE", 0xDA},  {"READ", 0xDB},    {"RANDOMIZE", 0xDC},
      {"PRINT", 0xDD},    {"POKE", 0xDE},     {"PLOT", 0xDF},    {"OUT", 0xE0},
      {"OUTPUT", 0xE1},   {"OPEN", 0xE2},     {"ON", 0xE3},      {"OK", 0xE4},
      {"NEXT", 0xE5},     {"NEW", 0xE6},      {"LOMEM", 0xE7},   {"LOAD", 0xE8},
      {"LLIST", 0xE9},    {"LIST", 0xEA},     {"LET", 0xEB},     {"INPUT", 0xEC},
      {"IF", 0xED},       {"GRAPHICS", 0xEE}, {"GOTO", 0xEF},    {"GOSUB", 0xF0},
      {"GET", 0xF1},      {"FOR", 0xF2},      {"END", 0xF3},     {"ELSE", 0xF4},
      {"DIM", 0xF5},      {"DELETE", 0xF6},   {"DEF", 0xF7},     {"CONTINUE", 0xF8},
      {"CLS", 0xF9},      {"CLOSE", 0xFA},    {"DATA", 0xFB},    {"REM", 0xFC},
      {":", 0xFD},        {"!", 0xFE},
  };
  EXPECT_EQ(sizeof codes / sizeof codes[0], 0xFE - 0x95 + 1 - 4u);  // all but A9 AA CA CB
  for (const auto &c : codes) {
    std::string lower = c.word;
    for (char &ch : lower)
      ch = (char)tolower((unsigned char)ch);
    EXPECT_EQ(stored(c.word), std::string(1, (char)c.code)) << c.word;
    EXPECT_EQ(stored(lower), std::string(1, (char)c.code)) << lower;
  }
}

TEST(Tokens, Lines) {
  const struct {
    const char *text;
    const char *bytes;
  } cases[] = {
      // the worked example's lines
      {"RESTORE 300", "da 20 33 30 30"},
      {"if g=-1 then goto 295", "ed 20 47 9a a2 31 20 b5 20 ef 20 32 39 35"},
      {"SOUND; PITCH G,DURATION 2,VOLUME 4", "d5 a0 20 bb 20 47 a4 c6 20 32 a4 b3 20 34"},
      {"print\"VEGE\"", "dd 22 56 45 47 45 22"},
      {"data 3349,10,-1,-1", "fb 20 33 33 34 39 2c 31 30 2c 2d 31 2c 2d 31"},
      // letters raised outside quotes, kept inside; an open quote runs on
      {"print \"Hi, there\";a$", "dd 20 22 48 69 2c 20 74 68 65 72 65 22 a0 41 24"},
      {"PrInT \"abc", "dd 20 22 61 62 63"},
      {"x=1.5e3 ' ok", "58 9a 31 2e 35 45 33 20 27 20 e4"},
      // the highest code first among look-alikes
      {"a$=INKEY$:INK 2", "41 24 9a c5 fd c4 20 32"},
      {"OUTPUT 1:OUT 2", "e1 20 31 fd e0 20 32"},
      {"ATN(1) AT 2", "b1 96 31 95 20 b0 20 32"},
      {"ORD(a) OR b", "c0 96 41 95 20 bf 20 42"},
      {"a<b<=c=<d>e>=f=>g<>h><i",
       "41 99 42 9b 43 a3 44 9c 45 9e 46 a6 47 9d 48 a5 49"},
      {"a=(b+c)*d/e^f-g&h;i,j#k",
       "41 9a 96 42 98 43 95 a8 44 a1 45 9f 46 a2 47 97 48 a0 49 a4 4a a7 4b"},
      // keywords are found inside names too, as the machine does
      {"TOTAL=ONE", "b4 54 41 4c 9a e3 45"},
      {"format", "f2 4d b0"},
      // DATA: as typed up to ':' or '!' outside quotes
      {"DATA 1,-2,\"a:b!c\", x :print 5",
       "fb 20 31 2c 2d 32 2c 22 61 3a 62 21 63 22 2c 20 78 20 fd dd 20 35"},
      {"data 3,4!rest: print", "fb 20 33 2c 34 fe 72 65 73 74 3a 20 70 72 69 6e 74"},
      {"DATA", "fb"},
      // REM and '!': the rest as typed
      {"REM Hello: print \"x\"", "fc 20 48 65 6c 6c 6f 3a 20 70 72 69 6e 74 20 22 78 22"},
      {"cls:! note: it", "f9 fd fe 20 6e 6f 74 65 3a 20 69 74"},
      {"PRINT \"!\":rem", "dd 20 22 21 22 fd fc"},
      // blanks as typed
      {"  goto   10 ", "20 20 ef 20 20 20 31 30 20"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(stored(c.text), hex(c.bytes)) << c.text;
}

}  // namespace
