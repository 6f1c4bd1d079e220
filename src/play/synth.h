// The synthesizer: the score as 16-bit samples. Each pair sounds a
// band-limited square whose phase starts at zero with the pair and runs on
// through its three parts; only the level changes between them. The
// arithmetic per sample is integer, so the samples are the same on every
// system.
#ifndef MIDIBAS_PLAY_SYNTH_H
#define MIDIBAS_PLAY_SYNTH_H

#include "score.h"

namespace play {

// A square's amplitude per step of volume (of 15): volume 15 is 24000, and
// even a lone fundamental (4/pi of the square) stays below full scale.
enum : int { LEVEL_PER_VOLUME = 1600 };

// The three parts' volumes.
enum : int { SOFT_VOLUME = 4, MEDIUM_VOLUME = 6, FULL_VOLUME = 8 };

// True when the pitch sounds at this rate (4095 and anything at or above
// half the rate are silent).
bool audible(int pitch, long rate);

// Writes score.samples samples, 16-bit little-endian, to out.
void render(const Score &score, long rate, unsigned char *out);

}  // namespace play

#endif
