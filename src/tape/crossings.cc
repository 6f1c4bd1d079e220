#include "crossings.h"

#include <math.h>

namespace tape {

namespace {

const double PI = 3.14159265358979323846;
const double LOW_PASS_HZ = 5500;
const long LOW_PASS_FROM_RATE = 18000;
const float THRESHOLD = 0.3f;       // of the recent peak
const float FLOOR = 0.001f;         // the least threshold (-60 dB)
const float FOLLOW = 0.3f;          // how fast the level follows each half cycle's peak
const double DECAY_SECONDS = 0.01;  // the level's fall when no crossing comes
const float FULL_SCALE = 0.999f;

size_t samples_for(long rate, double hz) {
  long n = lround((double)rate / hz);
  return n < 1 ? 1 : (size_t)n;
}

}  // namespace

CrossingFinder::CrossingFinder(long rate) {
  size_t n1 = samples_for(rate, 50), n2 = samples_for(rate, 60);
  if ((n1 + n2) % 2 != 0)
    n2++;  // a whole number of samples of delay
  ring1_.assign(n1, 0.0f);
  ring2_.assign(n2, 0.0f);
  delay_.assign((n1 + n2 - 2) / 2 + 1, 0.0f);
  if (rate >= LOW_PASS_FROM_RATE) {
    // Butterworth, second order, by the bilinear transform.
    double k = tan(PI * LOW_PASS_HZ / (double)rate), q = sqrt(0.5);
    double norm = 1 / (1 + k / q + k * k);
    b0_ = k * k * norm;
    b1_ = 2 * b0_;
    b2_ = b0_;
    a1_ = 2 * (k * k - 1) * norm;
    a2_ = (1 - k / q + k * k) * norm;
    lp_on_ = true;
  }
  decay_ = (float)exp(-1.0 / (DECAY_SECONDS * (double)rate));
}

float CrossingFinder::remove_hum(float x) {
  sum1_ += x - ring1_[at1_];
  ring1_[at1_] = x;
  if (++at1_ == ring1_.size())
    at1_ = 0;
  float m1 = (float)(sum1_ / (double)ring1_.size());
  sum2_ += m1 - ring2_[at2_];
  ring2_[at2_] = m1;
  if (++at2_ == ring2_.size())
    at2_ = 0;
  float m2 = (float)(sum2_ / (double)ring2_.size());
  // The sample as old as the averages' middle.
  float old = delay_[at_delay_];
  delay_[at_delay_] = x;
  if (++at_delay_ == delay_.size())
    at_delay_ = 0;
  return old - m2;
}

float CrossingFinder::low_pass(float x) {
  if (!lp_on_)
    return x;
  // Transposed direct form II.
  double y = b0_ * x + z1_;
  z1_ = b1_ * x - a1_ * y + z2_;
  z2_ = b2_ * x - a2_ * y;
  return (float)y;
}

bool CrossingFinder::feed(float x, Crossing *out) {
  if (x >= FULL_SCALE || x <= -FULL_SCALE)
    clipped_++;
  float y = low_pass(remove_hum(x));
  double n = (double)n_++;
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
  if (!above_ && y > h) {
    *out = {last_up_, true, peak_};
    above_ = found = true;
  } else if (above_ && y < -h) {
    *out = {last_down_, false, peak_};
    above_ = false;
    found = true;
  }
  if (found) {
    env_ += FOLLOW * (peak_ - env_);
    peak_ = a;
  }
  return found;
}

}  // namespace tape
