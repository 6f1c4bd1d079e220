// One period of a sine, computed with + - * / only, so that the table is
// the same to the last bit on every system (the C library's sin may differ
// between systems in its last bit).
#ifndef MIDIBAS_SHARED_SINE_H
#define MIDIBAS_SHARED_SINE_H

#include <vector>

namespace sine {

// sin(2 pi j / size) for j in [0, size); size a multiple of 8.
std::vector<double> period(unsigned size);

}  // namespace sine

#endif
