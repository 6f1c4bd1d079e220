// The first stage of reading a tape sound: the samples of one channel in,
// the times where the sound crosses zero out, each with its direction and
// the peak of the half cycle it ends.
//
// The sound is first freed of a DC offset and of hum: a gentle high-pass
// at 150 Hz, and a notch at 50 Hz and one at 60 Hz; all three are so far
// below the tape's tones (1359 to 2577 Hz) that they shift the crossings
// of one tone against another's by a few microseconds at most. Above
// 18 kHz of sample rate a low-pass at 5.5 kHz takes off most of the noise
// the tones do not need.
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
  // A second-order filter section (transposed direct form II).
  struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
    double operator()(double x) {
      double y = b0 * x + z1;
      z1 = b1 * x - a1 * y + z2;
      z2 = b2 * x - a2 * y;
      return y;
    }
  };
  static Biquad high_pass(double hz, long rate);
  static Biquad low_pass(double hz, long rate);
  static Biquad notch(double hz, double q, long rate);

  Biquad high_, notch50_, notch60_, low_;
  bool low_on_ = false;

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
