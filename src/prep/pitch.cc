/*
 * Chooses and applies the octave shift that fits a line into the table's keys. auto_shift counts
 * how many notes each candidate shift would put inside. apply_pitch moves every note by the chosen
 * shift, then folds or drops those still outside, keeping the notes in order.
 */
#include "pitch.h"

namespace prep {

namespace {

bool in_table(int key) { return key >= LOWEST_KEY && key <= HIGHEST_KEY; }

}  // namespace

int auto_shift(const std::vector<LineNote> &notes) {
  // Counts by key, then each shift's count from the histogram.
  size_t count[128] = {};
  for (const LineNote &n : notes)
    count[n.key & 127]++;
  int best = 0;
  size_t best_in = 0;
  bool have = false;
  // Candidates in order of preference at equal counts: 0, +12, -12, ...
  for (int size = 0; size <= 48; size += 12) {
    for (int sign = 1; sign >= -1; sign -= 2) {
      int shift = size * sign;
      if (size == 0 && sign < 0)
        continue;
      size_t in = 0;
      for (int k = 0; k < 128; k++)
        if (in_table(k + shift))
          in += count[k];
      // Only a strictly larger count replaces the best, so at equal counts the earlier candidate
      // wins, which makes the trial order the tie rule.
      if (!have || in > best_in) {
        have = true;
        best = shift;
        best_in = in;
      }
    }
  }
  return best;
}

PitchResult apply_pitch(std::vector<LineNote> &notes, int shift, bool fold) {
  PitchResult r;
  size_t kept = 0;
  for (size_t i = 0; i < notes.size(); i++) {
    LineNote n = notes[i];
    n.key += shift;
    if (!in_table(n.key)) {
      if (!fold) {
        r.dropped++;
        continue;
      }
      r.folded++;
      n.folded = true;
      while (n.key < LOWEST_KEY)
        n.key += 12;
      while (n.key > HIGHEST_KEY)
        n.key -= 12;
    }
    // Kept notes are written back in place over dropped ones, and the resize then trims the
    // vector's tail.
    notes[kept++] = n;
  }
  notes.resize(kept);
  return r;
}

}  // namespace prep
