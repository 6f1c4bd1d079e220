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

Step plan_step(long long s, double end, const double *next) {
  long long len = std::max<long long>(PAIR_MIN, std::llround(end - (double)s));
  if (next != nullptr && std::llround(*next - (double)(s + len)) < PAIR_MIN)
    len = std::max<long long>(PAIR_MIN, std::llround(*next - (double)s));
  long long rest = next != nullptr ? std::llround(*next - (double)(s + len)) : 0;
  return {len, rest >= PAIR_MIN ? rest : 0};
}

Plan make_plan(const std::vector<LineNote> &notes, double unit) {
  Plan plan;
  if (notes.empty())
    return plan;
  plan.pairs.reserve(notes.size() * 2 + 8);
  const Clock clock{notes.front().start, unit};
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
    double next = has_next ? clock.at(notes[i + 1].start) : 0.0;
    double end = clock.at(n.end);
    if (!(end < limit) || !(next < limit)) {
      plan.too_long = true;
      return plan;
    }
    Step step = plan_step(s, end, has_next ? &next : nullptr);
    if (!fits(step.note)) {
      plan.too_long = true;
      return plan;
    }
    split(step.note, [&](int units, bool again) {
      plan.pairs.push_back({(uint8_t)n.key, (uint8_t)n.velocity, (uint8_t)units, again});
      plan.struck_again += again;
    });
    s += step.note;
    if (step.rest > 0) {
      if (!fits(step.rest)) {
        plan.too_long = true;
        return plan;
      }
      split(step.rest, [&](int units, bool) {
        plan.pairs.push_back({(uint8_t)n.key, 0, (uint8_t)units, false});
      });
      s += step.rest;
    }
  }
  plan.units = s;
  return plan;
}

}  // namespace prep
