#include "thin.h"

#include <algorithm>

#include "plan.h"

namespace prep {

namespace {

const double EPSILON = 1e-9;
// How many of the latest kept notes may be left out to let a late one in:
// enough to choose from, few enough that each choice costs little.
const size_t CHOICE = 16;
// Notes closer than this (units) to both neighbours make a fast run.
const double FAST = 2.0 * PAIR_MIN;

// A note of the line as kept so far: where it lies in the line, where it
// ends (seconds of the file, later when it took over a left out note's
// time), and the target's clock at its start.
struct Kept {
  size_t index;
  double end;
  long long s;
};

class Thinner {
public:
  Thinner(std::vector<LineNote> &notes, double unit, double late)
      : notes_(notes), clock_{notes.front().start, unit}, late_(late) {
    const size_t n = notes.size();
    time_.resize(n);
    for (size_t i = 0; i < n; i++)
      time_[i] = clock_.at(notes[i].start);
    line_end_ = clock_.at(notes.back().end);
    weight_.resize(n);
    for (size_t i = 0; i < n; i++)
      weight_[i] = base_weight(i);
    kept_.reserve(n);
  }

  std::vector<uint32_t> run() {
    kept_.push_back({0, notes_.front().end, 0});
    for (size_t k = 1; k < notes_.size(); k++) {
      kept_.push_back({k, notes_[k].end, 0});
      kept_.back().s = start_of(kept_.size() - 1);
      while (kept_.back().index == k && lateness(kept_.size() - 1) > late_ + EPSILON)
        leave_out(choose());
      if (kept_.back().index == k && lateness(kept_.size() - 1) <= 0.5 + EPSILON)
        anchor_ = kept_.size() - 1;
    }
    // The line's end, as late as a note may start.
    while (line_end() - line_end_ > late_ + EPSILON && kept_.size() - 1 > anchor_)
      leave_out(choose());
    return finish();
  }

private:
  // The shortest notes matter least: a note's weight is the time to the
  // next note, less for an inner note of a fast run.
  double base_weight(size_t i) const {
    const size_t n = time_.size();
    double length = (i + 1 < n ? time_[i + 1] : line_end_) - time_[i];
    if (i > 0 && i + 1 < n && time_[i] - time_[i - 1] < FAST && length < FAST) {
      int a = notes_[i - 1].key, b = notes_[i].key, c = notes_[i + 1].key;
      if ((a < b && b < c) || (a > b && b > c))
        length *= 0.7;
    }
    return length;
  }

  double lateness(size_t p) const { return (double)kept_[p].s - time_[kept_[p].index]; }

  // The clock at the start of kept note p, from the one before it.
  long long start_of(size_t p) const {
    const Kept &a = kept_[p - 1];
    double next = time_[kept_[p].index];
    Step step = plan_step(a.s, clock_.at(a.end), &next);
    return a.s + step.note + step.rest;
  }

  long long line_end() const {
    const Kept &a = kept_.back();
    return a.s + plan_step(a.s, clock_.at(a.end), nullptr).note;
  }

  // Of the latest kept notes after the last one on time, the one that
  // matters least (a repeated note counts half); the later on a tie.
  size_t choose() const {
    size_t first = std::max(anchor_ + 1, kept_.size() > CHOICE ? kept_.size() - CHOICE : 0);
    size_t best = kept_.size() - 1;
    double best_weight = 0.0;
    for (size_t p = first; p < kept_.size(); p++) {
      size_t i = kept_[p].index;
      double w = weight_[i] * (notes_[kept_[p - 1].index].key == notes_[i].key ? 0.5 : 1.0);
      if (p == first || w <= best_weight) {
        best = p;
        best_weight = w;
      }
    }
    return best;
  }

  void leave_out(size_t p) {
    Kept &before = kept_[p - 1];
    const Kept &gone = kept_[p];
    if (gone.end > before.end && time_[gone.index] - clock_.at(before.end) < PAIR_MIN)
      before.end = gone.end;
    left_.push_back(gone.index);
    kept_.erase(kept_.begin() + (long)p);
    for (size_t q = p; q < kept_.size(); q++)
      kept_[q].s = start_of(q);
  }

  std::vector<uint32_t> finish() {
    std::vector<uint32_t> sources;
    if (left_.empty())
      return sources;
    std::sort(left_.begin(), left_.end());
    for (size_t i : left_)
      sources.push_back(notes_[i].source);
    std::vector<LineNote> kept;
    kept.reserve(kept_.size());
    for (const Kept &k : kept_) {
      kept.push_back(notes_[k.index]);
      kept.back().end = k.end;
    }
    notes_.swap(kept);
    return sources;
  }

  std::vector<LineNote> &notes_;
  const Clock clock_;
  const double late_;
  std::vector<double> time_, weight_;
  double line_end_ = 0.0;
  std::vector<Kept> kept_;
  size_t anchor_ = 0;  // the last kept note that starts on time
  std::vector<size_t> left_;
};

}  // namespace

double late_limit(double unit_ms) { return std::max(0.5, 250.0 / unit_ms); }

std::vector<uint32_t> keep_in_time(std::vector<LineNote> &notes, double unit, double late) {
  if (notes.size() < 2)
    return {};
  // A line longer than any plan holds is refused by the plan as it is
  // (the last note ends last: the line's notes do not overlap).
  const Clock clock{notes.front().start, unit};
  if (!(clock.at(notes.back().end) < (double)MAX_PAIRS * PAIR_MAX))
    return {};
  return Thinner(notes, unit, late).run();
}

}  // namespace prep
