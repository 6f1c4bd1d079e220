// The first stage of reading a tape sound: the samples of one channel in,
// the times where the sound crosses zero out, each with its direction and
// the peak of the half cycle it ends.
//
// The sound is first freed of a DC offset and of 50 and 60 Hz hum: the
// sum of two moving averages, a 50th and a 60th of a second long (each
// one is blind to its mains frequency and its harmonics), is taken away
// from the sound, delayed to match. That filter has a linear phase, so it
// shifts no crossing against another. Above 18 kHz of sample rate a
// gentle low-pass at 5.5 kHz takes off most of the noise the tape's tones
// do not need.
//
// A crossing is counted only once the sound has gone on to 30% of its
// recent peak beyond zero (a Schmitt trigger whose thresholds follow the
// level), at the time of its last zero crossing before that, found
// between two samples by straight interpolation; noise around zero makes
// no crossings, and a sound whose level falls slowly (a dropout's end, a
// quieter program after a loud one) is followed within milliseconds.
#ifndef MIDIBAS_TAPE_CROSSINGS_H
#define MIDIBAS_TAPE_CROSSINGS_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace tape {

struct Crossing {
  double time;  // in samples from the start of the recording
  bool up;      // from below zero to above
  float peak;   // the largest |sample| of the half cycle it ends
};

class CrossingFinder {
public:
  explicit CrossingFinder(long rate);

  // One sample, a float in [-1, 1]; returns true when a crossing is found,
  // written to *out.
  bool feed(float x, Crossing *out);

  // The samples so far, and those at full scale (clipped).
  uint64_t samples() const { return n_; }
  uint64_t clipped() const { return clipped_; }

private:
  float remove_hum(float x);
  float low_pass(float x);

  // The moving averages and the delay line (ring buffers, allocated once).
  std::vector<float> ring1_, ring2_, delay_;
  size_t at1_ = 0, at2_ = 0, at_delay_ = 0;
  double sum1_ = 0, sum2_ = 0;

  bool lp_on_ = false;
  double b0_ = 0, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double z1_ = 0, z2_ = 0;

  float decay_;
  float env_ = 0;
  float peak_ = 0;
  float prev_ = 0;
  bool above_ = false;
  double last_up_ = 0, last_down_ = 0;
  uint64_t n_ = 0;
  uint64_t clipped_ = 0;
};

}  // namespace tape

#endif
