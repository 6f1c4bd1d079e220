/*
 * Formats small pieces of message text and reads little-endian numbers from stored bytes.
 */
#include "words.h"

#include <stdio.h>

namespace tape {
namespace words {

std::string hex_byte(unsigned v) {
  char t[8];
  // Only the low byte is shown, so 0x12A gives "0x2A"; the buffer holds "0xFF" and its terminator.
  snprintf(t, sizeof t, "0x%02X", v & 0xFFu);
  return t;
}

std::string fixed1(double v) {
  char t[32];
  snprintf(t, sizeof t, "%.1f", v);
  return t;
}

std::string plural(size_t n, const char *one, const char *many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

unsigned get16(const std::string &s, size_t at) {
  // Needs at + 1 < s.size(); the bytes 0x34, 0x12 give 0x1234.
  return (unsigned char)s[at] | (unsigned)(unsigned char)s[at + 1] << 8;
}

}  // namespace words
}  // namespace tape
