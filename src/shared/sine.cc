#include "sine.h"

namespace sine {

namespace {

const double PI = 3.14159265358979323846;

// Taylor series, good to the last bit for |x| <= pi/4.
double taylor_sin(double x) {
  double x2 = x * x, term = x, sum = x;
  for (int k = 1; k <= 10; k++) {
    term = -term * x2 / (double)((2 * k) * (2 * k + 1));
    sum += term;
  }
  return sum;
}

double taylor_cos(double x) {
  double x2 = x * x, term = 1, sum = 1;
  for (int k = 1; k <= 10; k++) {
    term = -term * x2 / (double)((2 * k - 1) * (2 * k));
    sum += term;
  }
  return sum;
}

}  // namespace

std::vector<double> period(unsigned size) {
  std::vector<double> s(size);
  unsigned eighth = size / 8, quarter = size / 4, half = size / 2;
  // The first octant directly, the second from the cosine of the rest;
  // the other three quarters by symmetry.
  for (unsigned j = 0; j <= eighth; j++) {
    double x = 2 * PI * (double)j / (double)size;
    s[j] = taylor_sin(x);
    s[quarter - j] = taylor_cos(x);
  }
  for (unsigned j = 1; j < quarter; j++)
    s[half - j] = s[j];
  s[half] = 0;
  for (unsigned j = 1; j < half; j++)
    s[size - j] = -s[j];
  return s;
}

}  // namespace sine
