// The words the tape's messages and the check's report are made of.
#ifndef MIDIBAS_TAPE_WORDS_H
#define MIDIBAS_TAPE_WORDS_H

#include <stddef.h>

#include <string>

namespace tape {
namespace words {

// "0x2A"
std::string hex_byte(unsigned v);

// "103.2"
std::string fixed1(double v);

// "1 byte", "2 bytes"
std::string plural(size_t n, const char *one, const char *many);

// The little-endian 16-bit number at `at`.
unsigned get16(const std::string &s, size_t at);

}  // namespace words
}  // namespace tape

#endif
