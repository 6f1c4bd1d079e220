#include "plan.h"

#include <algorithm>
#include <cmath>

namespace prep {

namespace {

// Splits `units` (at least 5) into the fewest pairs of at most 56 units,
// as even as they come, the longer ones first.
template <typename Emit>
void split(long long units, Emit emit) {
  long long k = (units + PAIR_MAX - 1) / PAIR_MAX;
  long long base = units / k, extra = units % k;
  for (long long i = 0; i < k; i++)
    emit((int)(base + (i < extra ? 1 : 0)), i > 0);
}

}  // namespace

Plan make_plan(const std::vector<LineNote> &notes, double unit) {
  Plan plan;
  if (notes.empty())
    return plan;
  plan.pairs.reserve(notes.size() * 2 + 8);
  const double origin = notes.front().start;
  auto at = [&](double seconds) { return (seconds - origin) / unit; };
  // The pairs a length needs, checked against the limit before any is
  // made, so that no span of time can make the plan grow without bound.
  const double limit = (double)MAX_PAIRS * PAIR_MAX;
  size_t count = 0;
  auto fits = [&](long long units) {
    count += (size_t)((units + PAIR_MAX - 1) / PAIR_MAX);
    return count <= MAX_PAIRS;
  };
  long long s = 0;
  for (size_t i = 0; i < notes.size(); i++) {
    const LineNote &n = notes[i];
    bool has_next = i + 1 < notes.size();
    double next = has_next ? at(notes[i + 1].start) : 0.0;
    if (!(at(n.end) < limit) || !(next < limit)) {
      plan.too_long = true;
      return plan;
    }
    long long len = std::max<long long>(PAIR_MIN, std::llround(at(n.end) - (double)s));
    if (has_next && std::llround(next - (double)(s + len)) < PAIR_MIN)
      len = std::max<long long>(PAIR_MIN, std::llround(next - (double)s));
    if (!fits(len)) {
      plan.too_long = true;
      return plan;
    }
    split(len, [&](int units, bool again) {
      plan.pairs.push_back({(uint8_t)n.key, (uint8_t)n.velocity, (uint8_t)units, again});
      plan.struck_again += again;
    });
    s += len;
    if (!has_next)
      break;
    long long rest = std::llround(next - (double)s);
    if (rest >= PAIR_MIN) {
      if (!fits(rest)) {
        plan.too_long = true;
        return plan;
      }
      split(rest, [&](int units, bool) {
        plan.pairs.push_back({(uint8_t)n.key, 0, (uint8_t)units, false});
      });
      s += rest;
    }
  }
  plan.units = s;
  return plan;
}

}  // namespace prep
