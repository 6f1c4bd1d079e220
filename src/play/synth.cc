#include "synth.h"

#include <string.h>

#include "wavetable.h"

namespace play {

namespace {

// Plays `table` from `phase` over the samples [from, to) at `volume`;
// returns the phase after them.
uint32_t play_part(const int32_t *table, uint32_t step, uint32_t phase, int volume,
                   uint64_t from, uint64_t to, unsigned char *out) {
  const int64_t amplitude = (int64_t)volume * LEVEL_PER_VOLUME;
  const unsigned shift = 32 - TABLE_BITS;
  for (uint64_t n = from; n < to; n++) {
    uint32_t at = phase >> shift;
    int64_t frac = (phase >> (shift - 16)) & 0xFFFF;  // 16 bits between entries
    int64_t a = table[at], b = table[at + 1];
    int64_t v = a + (((b - a) * frac) >> 16);
    int32_t s = (int32_t)((v * amplitude + TABLE_ONE / 2) >> 16);
    out[2 * n] = (unsigned char)(s & 0xFF);
    out[2 * n + 1] = (unsigned char)((s >> 8) & 0xFF);
    phase += step;
  }
  return phase;
}

}  // namespace

bool audible(int pitch, long rate) { return harmonics(pitch, rate) > 0; }

void render(const Score &score, long rate, unsigned char *out) {
  std::vector<unsigned> counts;
  for (const Note &n : score.notes)
    counts.push_back(harmonics(n.pitch, rate));
  SquareTables tables(counts);

  // The notes follow one another without a gap from the first sample to
  // the last.
  for (size_t i = 0; i < score.notes.size(); i++) {
    const Note &n = score.notes[i];
    if (counts[i] == 0) {
      memset(out + 2 * n.start, 0, (size_t)(2 * (n.end - n.start)));
      continue;
    }
    const int32_t *table = tables.table(counts[i]);
    uint32_t step = phase_step(n.pitch, rate), phase = 0;
    phase = play_part(table, step, phase, SOFT_VOLUME, n.start, n.soft_end, out);
    phase = play_part(table, step, phase, MEDIUM_VOLUME, n.soft_end, n.medium_end, out);
    play_part(table, step, phase, FULL_VOLUME, n.medium_end, n.end, out);
  }
}

}  // namespace play
