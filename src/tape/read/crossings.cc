/*
 * Turns one channel's samples into timed zero crossings. Each sample passes a high-pass and two
 * notch biquads, plus a low-pass when the rate allows, and then a Schmitt trigger whose threshold
 * follows a decaying level. Filter delays, the last up and down times, the running peak and the
 * level all persist between calls to feed, so the samples must arrive in order through one finder.
 */
#include "crossings.h"

#include <math.h>

namespace tape {

namespace {

const double PI = 3.14159265358979323846;
const double HIGH_PASS_HZ = 150;
const double NOTCH_Q = 2;
const double LOW_PASS_HZ = 5500;
const long LOW_PASS_FROM_RATE = 18000;
const float THRESHOLD = 0.3f;       // of the recent peak
const float FLOOR = 0.001f;         // the least threshold (-60 dB)
const float FOLLOW = 0.3f;          // how fast the level follows each half cycle's peak
const double DECAY_SECONDS = 0.01;  // the level's fall when no crossing comes
const float FULL_SCALE = 0.999f;

}  // namespace

CrossingFinder::Biquad CrossingFinder::high_pass(double hz, long rate) {
  // k is the bilinear transform's prewarped frequency, and q = 1/sqrt(2) gives a Butterworth
  // slope; every factory normalises by 1 + k/q + k².
  double k = tan(PI * hz / (double)rate), q = sqrt(0.5);
  double norm = 1 / (1 + k / q + k * k);
  Biquad f;
  f.b0 = norm;
  f.b1 = -2 * norm;
  f.b2 = norm;
  f.a1 = 2 * (k * k - 1) * norm;
  f.a2 = (1 - k / q + k * k) * norm;
  return f;
}

CrossingFinder::Biquad CrossingFinder::low_pass(double hz, long rate) {
  double k = tan(PI * hz / (double)rate), q = sqrt(0.5);
  double norm = 1 / (1 + k / q + k * k);
  Biquad f;
  f.b0 = k * k * norm;
  f.b1 = 2 * f.b0;
  f.b2 = f.b0;
  f.a1 = 2 * (k * k - 1) * norm;
  f.a2 = (1 - k / q + k * k) * norm;
  return f;
}

CrossingFinder::Biquad CrossingFinder::notch(double hz, double q, long rate) {
  double k = tan(PI * hz / (double)rate);
  double norm = 1 / (1 + k / q + k * k);
  Biquad f;
  f.b0 = (1 + k * k) * norm;
  f.b1 = 2 * (k * k - 1) * norm;
  f.b2 = f.b0;
  f.a1 = f.b1;
  f.a2 = (1 - k / q + k * k) * norm;
  return f;
}

// decay_ is the per-sample factor that lets the level fall by e in DECAY_SECONDS: at 44100 Hz it
// is exp(-1/441), about 0.99773.
CrossingFinder::CrossingFinder(long rate)
    : high_(high_pass(HIGH_PASS_HZ, rate)),
      notch50_(notch(50, NOTCH_Q, rate)),
      notch60_(notch(60, NOTCH_Q, rate)),
      low_(low_pass(LOW_PASS_HZ, rate)),
      low_on_(rate >= LOW_PASS_FROM_RATE),
      decay_((float)exp(-1.0 / (DECAY_SECONDS * (double)rate))) {}

bool CrossingFinder::feed(float x, Crossing *out) {
  if (x >= FULL_SCALE || x <= -FULL_SCALE)
    clipped_++;
  double filtered = notch60_(notch50_(high_(x)));
  float y = (float)(low_on_ ? low_(filtered) : filtered);
  double n = (double)n_++;
  // The crossing lies between sample n-1 (prev_) and sample n (y), and prev_/(prev_-y) places it
  // linearly: prev_ = -0.2 and y = 0.6 give n - 1 + 0.25.
  if (prev_ < 0 && y >= 0)
    last_up_ = n - 1 + prev_ / (prev_ - y);
  else if (prev_ >= 0 && y < 0)
    last_down_ = n - 1 + prev_ / (prev_ - y);
  prev_ = y;
  float a = y < 0 ? -y : y;
  if (a > peak_)
    peak_ = a;
  env_ *= decay_;
  float h = THRESHOLD * env_;
  if (h < FLOOR)
    h = FLOOR;
  bool found = false;
  // A crossing is reported only once y passes h on the far side, dated by the last zero crossing
  // in that direction, so wiggles smaller than h around zero report nothing.
  if (!above_ && y > h) {
    *out = {last_up_, true, peak_};
    above_ = found = true;
  } else if (above_ && y < -h) {
    *out = {last_down_, false, peak_};
    above_ = false;
    found = true;
  }
  // On each reported crossing the level moves 30% of the way to the finished half cycle's peak,
  // and the next half cycle's peak starts from this sample.
  if (found) {
    env_ += FOLLOW * (peak_ - env_);
    peak_ = a;
  }
  return found;
}

}  // namespace tape
