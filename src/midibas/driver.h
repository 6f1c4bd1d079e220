// The driver: arguments, the one load of the input, the search for the
// status byte, the hand-over to the converter, and the end of the run.
#ifndef MIDIBAS_DRIVER_H
#define MIDIBAS_DRIVER_H

#include <stdint.h>

#include "platform.h"

// The number syntax of the transpose and status arguments. Text that breaks
// it, or a value out of range, gives 0.
int32_t VALSIGNED(const char *s);     // -2147483648..2147483647, or 32 bits with a base prefix
uint32_t VALUNSIGNED(const char *s);  // 0..4294967295, no "-"

// The whole run, ending the process with its exit status.
[[noreturn]] void RUN(const ARGS *args);

#endif
