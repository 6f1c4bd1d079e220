#include "writer.h"

#include <cmath>

#include "table.h"

namespace prep {

namespace {

enum : size_t { MIDIBAS_LOADS = 60001, SEARCH_FROM = 21 };

// The size of the program midibas's listing makes on the target, pair by
// pair. The player routine's eight lines take 110 bytes as the machine
// stores them; each DATA line takes 5 more than its text after DATA (its
// length, number, DATA code and end mark), the text being " p,d,p,d,..."
// with 19 pairs to a line, the last line closed by -1,-1; a byte 00 ends
// the program.
class ProgramSize {
public:
  void pair(unsigned pitch, unsigned duration) {
    text_ += digits(pitch) + 1 + digits(duration);
    if (++line_pairs_ < PAIRS_A_LINE) {
      text_++;  // the comma after it
      return;
    }
    bytes_ += LINE_OVERHEAD + text_;
    line_pairs_ = 0;
    text_ = 1;
  }

  size_t total() const { return bytes_ + LINE_OVERHEAD + text_ + END_PAIR + 1; }

private:
  enum : size_t { ROUTINE = 110, LINE_OVERHEAD = 5, PAIRS_A_LINE = 19, END_PAIR = 5 };

  static size_t digits(unsigned v) { return v >= 1000 ? 4 : v >= 100 ? 3 : v >= 10 ? 2 : 1; }

  size_t bytes_ = ROUTINE, line_pairs_ = 0, text_ = 1;
};

long long pow10(int n) {
  long long p = 1;
  while (n-- > 0)
    p *= 10;
  return p;
}

bool has_status_byte(uint32_t v, int bytes) {
  for (int i = 0; i < bytes; i++)
    if (((v >> (8 * i)) & 0xFF) == 0x90)
      return true;
  return false;
}

void put32(std::string &s, size_t at, uint32_t v) {
  s[at] = (char)(v >> 24);
  s[at + 1] = (char)(v >> 16);
  s[at + 2] = (char)(v >> 8);
  s[at + 3] = (char)v;
}

}  // namespace

double Unit::ms() const { return (double)mantissa / (double)pow10(decimals); }

Timing choose_timing(const Unit &unit) {
  // 5 ticks are one unit: tempo = division * unit_ms * 1000 / 5, that is
  // division * mantissa * 200 / 10^decimals microseconds per quarter. Of
  // the divisions that make it exact, take the one whose tempo lies
  // nearest 120 beats a minute, so that other programs show the file at an
  // ordinary tempo; when none is exact, the nearest tempo over all.
  const long long scale = pow10(unit.decimals);
  const double ordinary = 500000.0;
  Timing best{1, 1, false};
  double best_score = 1e300;
  for (int pass = 0; pass < 2 && best_score == 1e300; pass++) {
    const bool exact = pass == 0;
    for (long long d = 1; d <= 0x7FFF; d++) {
      long long num = d * unit.mantissa * 200;
      if (exact && num % scale != 0)
        continue;
      double want = (double)num / (double)scale;
      long long tempo = exact ? num / scale : std::llround(want);
      if (tempo > 0xFFFFFF)
        break;
      if (tempo < 1 || has_status_byte((uint32_t)tempo, 3))
        continue;
      // Inexact: the smallest error first, then the most ordinary tempo.
      double error = std::fabs((double)tempo - want) / want;
      // The ratio to 120 a minute, by plain division: the same choice on
      // every system.
      double ratio = (double)tempo > ordinary ? (double)tempo / ordinary : ordinary / (double)tempo;
      double score = ratio + (exact ? 0.0 : error * 1e6);
      if (score < best_score) {
        best_score = score;
        best = {(uint16_t)d, (uint32_t)tempo, exact};
      }
    }
  }
  return best;
}

int delta_bytes(int duration, uint8_t out[2]) {
  // midibas takes a delta of W as duration W / 5 + 1.
  if (duration <= 25) {
    out[0] = (uint8_t)(5 * (duration - 1) + 2);
    return 1;
  }
  // 128 + n and 129 + n must both lie in 5(I-1) .. 5I-1.
  int n = 5 * duration - 131;
  n = n < 0 ? 0 : n > 127 ? 127 : n;
  out[0] = 0x81;
  out[1] = (uint8_t)n;
  return 2;
}

std::string write_output(const std::vector<Pair> &pairs, const Timing &timing,
                         const std::string &name) {
  std::string s;
  s.reserve(64 + name.size() + pairs.size() * 8);
  s.append("MThd\0\0\0\x06\0\0\0\x01", 12);
  s += (char)(timing.division >> 8);
  s += (char)timing.division;
  s.append("MTrk\0\0\0\0", 8);
  // The name, one space longer when the track length's low byte would
  // read as the status byte.
  std::string title = name.substr(0, 100);
  for (char &c : title)
    if ((unsigned char)c >= 0x80 || c == 0)
      c = '?';
  for (;;) {
    std::string t = s;
    t.append("\0\xFF\x03", 3);
    t += (char)title.size();
    t += title;
    t.append("\0\xFF\x51\x03", 4);
    t += (char)(timing.tempo >> 16);
    t += (char)(timing.tempo >> 8);
    t += (char)timing.tempo;
    t.append("\0\x90", 2);
    for (size_t i = 0; i < pairs.size(); i++) {
      const Pair &p = pairs[i];
      bool last = i + 1 == pairs.size();
      bool next_restrike = !last && pairs[i + 1].restrike;
      bool next_silent = !last && pairs[i + 1].velocity == 0;
      if (p.restrike) {
        t += (char)p.key;
        t.append("\0\0", 2);
      }
      t += (char)p.key;
      t += (char)p.velocity;
      uint8_t d[2];
      t.append((const char *)d, (size_t)delta_bytes(p.units - 4, d));
      // A note ends with a release of delta 0 unless a rest (whose first
      // pair is itself the release) or a strike of the same note follows.
      if (p.velocity != 0 && !next_restrike && !next_silent) {
        t += (char)p.key;
        t.append("\0\0", 2);
      }
    }
    t.append("\xFF\x2F\x00", 3);
    uint32_t track_len = (uint32_t)(t.size() - 22);
    if ((track_len & 0xFF) == 0x90) {
      title += ' ';
      continue;
    }
    put32(t, 18, track_len);
    return t;
  }
}

Reach midibas_reach(const std::string &file) {
  // Follows midibas: the status byte, then triples while three more bytes
  // lie inside what it loaded; bytes past the load read as 0.
  size_t loaded = file.size() < MIDIBAS_LOADS ? file.size() : MIDIBAS_LOADS;
  auto at = [&](size_t i) -> uint8_t { return i < loaded ? (uint8_t)file[i] : 0; };
  size_t pos = SEARCH_FROM;
  while (pos < loaded && at(pos) != 0x90)
    pos++;
  Reach r{false, 0, 0};
  ProgramSize program;
  while (pos + 3 <= loaded) {
    uint8_t a = at(pos + 1), b = at(pos + 2), c = at(pos + 3), c2 = at(pos + 4);
    pos += 3;
    if (a == 0xFF && b == 0x2F && c == 0) {
      r.whole = true;
      break;
    }
    unsigned w = c;
    if (c == 0x81) {
      pos++;
      w = 129u + c2;
    }
    if (c != 0 && a >= 31 && a <= 106) {
      r.units += w / 5 + 1 + 4;
      program.pair(b != 0 ? SOUND[a - 31] : 4095u, w / 5 + 1);
    }
  }
  r.program_bytes = program.total();
  return r;
}

}  // namespace prep
