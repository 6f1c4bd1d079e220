// Whether the target machine can hold a BASIC program: it keeps programs
// from address 0x19EF, up to 0x7FFF on the 32K model and 0xBFFF on the 64K
// model, and its variables and stack need some of that room (1024 bytes
// are kept for them).
#ifndef MIDIBAS_SHARED_MEMORY_H
#define MIDIBAS_SHARED_MEMORY_H

#include <stddef.h>

#include <string>

namespace memory {

// The longest program each model holds, in bytes as the machine stores it.
enum : size_t {
  PROGRAM_START = 0x19EF,
  KEPT_FOR_VARIABLES = 1024,
  MODEL_32K_HOLDS = 0x7FFF + 1 - PROGRAM_START - KEPT_FOR_VARIABLES,  // 25105
  MODEL_64K_HOLDS = 0xBFFF + 1 - PROGRAM_START - KEPT_FOR_VARIABLES,  // 41489
};

// The summary's words for a program of `bytes`: "fits the 32K model",
// "fits the 64K model" or "too long for either model".
std::string fit_words(size_t bytes);

// The warning for a program neither model holds (without "warning: "),
// "" for one that fits.
std::string too_long_warning(size_t bytes);

}  // namespace memory

#endif
