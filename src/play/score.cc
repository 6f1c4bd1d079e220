#include "score.h"

namespace play {

namespace {

uint64_t gcd(uint64_t a, uint64_t b) {
  while (b != 0) {
    uint64_t t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// The running time in samples, kept exactly as whole + rem / den samples.
class Clock {
public:
  Clock(Unit unit, long rate) {
    // samples per unit = unit ms * rate / 1000
    uint64_t num = unit.num * (uint64_t)rate, den = unit.den * 1000;
    uint64_t g = gcd(num, den);
    num /= g;
    den_ = den / g;
    whole_per_unit_ = num / den_;
    rem_per_unit_ = num % den_;
  }

  void advance(uint64_t units) {
    whole_ += units * whole_per_unit_;
    rem_ += units * rem_per_unit_;
    whole_ += rem_ / den_;
    rem_ %= den_;
  }

  // round(t * rate), halves up.
  uint64_t sample() const { return whole_ + (2 * rem_ >= den_ ? 1 : 0); }

private:
  uint64_t den_, whole_per_unit_, rem_per_unit_;
  uint64_t whole_ = 0, rem_ = 0;
};

}  // namespace

bool unit_from_text(const std::string &text, Unit *out) {
  size_t i = text.size() > 0 && text[0] == '+' ? 1 : 0;
  uint64_t num = 0, den = 1;
  bool point = false, any = false;
  for (; i < text.size(); i++) {
    char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9')
      return false;
    if (point) {
      if (den == 1000000000)
        return false;
      den *= 10;
    }
    if (num > 100000000000000ULL)
      return false;
    num = num * 10 + (uint64_t)(c - '0');
    any = true;
  }
  if (!any || num == 0)
    return false;
  uint64_t g = gcd(num, den);
  *out = {num / g, den / g};
  return true;
}

Score make_score(const std::vector<Pair> &pairs, Unit unit, long rate) {
  Score s;
  s.notes.reserve(pairs.size());
  Clock clock(unit, rate);
  for (const Pair &p : pairs) {
    Note n;
    n.pitch = p.pitch;
    n.start = clock.sample();
    clock.advance(2);
    n.soft_end = clock.sample();
    clock.advance(2);
    n.medium_end = clock.sample();
    clock.advance((uint64_t)p.duration);
    n.end = clock.sample();
    s.notes.push_back(n);
  }
  s.samples = clock.sample();
  return s;
}

}  // namespace play
