/*
 * Walks a stored program by its length bytes. check_stored stops at the first fault and names it
 * with a byte offset shifted by the caller's origin. list_stored assumes the same layout and turns
 * each body's codes into words through token_word.
 */
#include "readback.h"

#include "words.h"
#include "tokens.h"

namespace tape {

namespace {

using words::hex_byte;

enum : unsigned { HIGHEST_NUMBER = 9999 };
enum : size_t { LINE_HEAD = 3 };  // the length and the number

// Read as unsigned, so bytes above 0x7F give lengths up to 255 rather than negative values.
unsigned byte_at(const std::string &s, size_t at) { return (unsigned char)s[at]; }

std::string where(size_t at, size_t origin) { return "at byte " + std::to_string(origin + at); }

}  // namespace

StoredCheck check_stored(const std::string &p, size_t origin) {
  StoredCheck r;
  size_t at = 0;
  unsigned previous = 0;
  for (;;) {
    if (at >= p.size()) {
      r.fault = "no closing 00 after " +
                (r.lines == 0 ? std::string("the start")
                              : "line " + std::to_string(previous)) +
                ": the program ends " + where(at, origin);
      return r;
    }
    // A length of 0 is the closing byte; the loop breaks with at still on it, which the
    // trailing-bytes check below relies on.
    size_t length = byte_at(p, at);
    if (length == 0)
      break;
    // Only the three head bytes are needed here so that later faults can name the line number; for
    // example, a lone byte 05 at the end is cut short after 1 of its 5 bytes.
    if (at + LINE_HEAD > p.size()) {
      r.fault = "the line " + where(at, origin) + " is cut short after " +
                std::to_string(p.size() - at) + " of its " + std::to_string(length) + " bytes";
      return r;
    }
    unsigned number = byte_at(p, at + 1) | byte_at(p, at + 2) << 8;
    std::string line = "line " + std::to_string(number) + " " + where(at, origin);
    if (length < LINE_HEAD + 1) {
      r.fault = line + ": its length " + std::to_string(length) + " is less than 4";
      return r;
    }
    if (at + length > p.size()) {
      r.fault = line + ": its length " + std::to_string(length) + " runs " +
                std::to_string(at + length - p.size()) + " bytes past the end";
      return r;
    }
    if (number < 1 || number > HIGHEST_NUMBER) {
      r.fault = line + ": the number is outside 1 to 9999";
      return r;
    }
    // previous starts at 0, so together with the range check the numbers must rise strictly, and a
    // repeated number fails here.
    if (number <= previous) {
      r.fault = line + ": the number does not rise (it follows line " +
                std::to_string(previous) + ")";
      return r;
    }
    if (byte_at(p, at + length - 1) != 0xFF) {
      r.fault = line + ": it ends in " + hex_byte(p[at + length - 1]) + ", not 0xFF";
      return r;
    }
    if (r.lines == 0)
      r.first = number;
    r.last = previous = number;
    r.lines++;
    at += length;
  }
  // The closing 00 must be the last byte: if it stands at p.size() - 3, then 2 bytes follow.
  if (at + 1 != p.size()) {
    r.fault = std::to_string(p.size() - at - 1) + " bytes follow the closing 00 " +
              where(at, origin);
    return r;
  }
  r.ok = true;
  return r;
}

std::string list_stored(const std::string &p) {
  std::string out;
  out.reserve(p.size() * 2);
  // Lengths are taken as they stand, since check_stored has already accepted the layout; the walk
  // stops at the closing 00.
  for (size_t at = 0; at < p.size() && p[at] != '\0';) {
    size_t length = byte_at(p, at);
    out += std::to_string(byte_at(p, at + 1) | byte_at(p, at + 2) << 8);
    // The blank is written only when the line has a body; a 4-byte line is a number alone.
    if (length > LINE_HEAD + 1)
      out += ' ';
    // The body runs from after the three head bytes to just before the final FF; codes with no
    // word are copied as they are.
    for (size_t i = at + LINE_HEAD; i + 1 < at + length; i++) {
      const char *word = token_word((unsigned char)p[i]);
      if (word != nullptr)
        out += word;
      else
        out += p[i];
    }
    out += "\r\n";
    at += length;
  }
  return out;
}

}  // namespace tape
