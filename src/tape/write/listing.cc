/*
 * Walks the listing one line at a time, skips a leading byte-order mark and blank lines, and
 * passes every other line to read_line. It stops at the first fault. The previous line's number is
 * carried forward so that numbers must rise.
 */
#include "listing.h"

#include "words.h"

namespace tape {

namespace {

using words::hex_byte;

enum : unsigned { HIGHEST_NUMBER = 9999 };

const char BOM[] = "\xEF\xBB\xBF";

bool blank(const std::string &s, size_t from, size_t to) {
  for (size_t i = from; i < to; i++)
    if (s[i] != ' ')
      return false;
  return true;
}

// One numbered line from bytes [from, to) of the listing (its line end
// removed); false with the fault when it cannot be used. `previous` is the
// line before it (0 for none) and `file_line` its place in the file.
bool read_line(const std::string &s, size_t from, size_t to, unsigned previous,
               size_t file_line, Line *line, ListingFault *fault) {
  size_t at = from;
  unsigned long number = 0;
  // Digits stop adding once the number passes 9999, so a long run of digits cannot overflow but
  // stays out of range. For "123456" the number stops at 12345, which is then refused.
  while (at < to && s[at] >= '0' && s[at] <= '9') {
    if (number <= HIGHEST_NUMBER)
      number = number * 10 + (unsigned long)(s[at] - '0');
    at++;
  }
  if (at == from) {
    fault->what = "line " + std::to_string(file_line) + " of the file has no line number";
    return false;
  }
  // The number is set in the fault before the checks, so each later fault names it; it is cleared
  // once the line is accepted.
  fault->line = s.substr(from, at - from);
  if (number < 1 || number > HIGHEST_NUMBER) {
    fault->what = "the line number is outside 1 to 9999";
    return false;
  }
  if (number <= previous) {
    fault->what = "the line number does not rise (it follows line " + std::to_string(previous) +
                  ")";
    return false;
  }
  // Every byte after the digits is checked; the column is counted from 1 at the line's first byte.
  for (size_t i = at; i < to; i++) {
    unsigned char c = (unsigned char)s[i];
    if (c < 0x20 || c > 0x7E) {
      fault->what = "byte " + hex_byte(c) + " at column " + std::to_string(i - from + 1) +
                    " is not printable ASCII (0x20 to 0x7E)";
      return false;
    }
  }
  while (at < to && s[at] == ' ')
    at++;
  line->number = (unsigned)number;
  line->number_text = fault->line;
  line->text = s.substr(at, to - at);
  fault->line.clear();
  return true;
}

}  // namespace

ReadResult read_listing(const std::string &s) {
  ReadResult r;
  // A byte-order mark is recognised only at the very start; a shorter input simply fails the
  // compare.
  size_t at = s.compare(0, 3, BOM) == 0 ? 3 : 0;
  unsigned previous = 0;
  for (size_t file_line = 1; at < s.size(); file_line++) {
    size_t end = s.find('\n', at);
    size_t next = end == std::string::npos ? s.size() : end + 1;
    if (end == std::string::npos)
      end = s.size();
    // Only a CR right before the LF, or at the end of the file, is removed.
    if (end > at && s[end - 1] == '\r')
      end--;
    // Skipped blank lines still advance file_line, so a missing-number fault gives the line's
    // place in the file.
    if (!blank(s, at, end)) {
      Line line;
      if (!read_line(s, at, end, previous, file_line, &line, &r.fault))
        return r;
      previous = line.number;
      r.lines.push_back(std::move(line));
    }
    at = next;
  }
  // An empty file, or one of only blank lines, is refused with no line number in the fault.
  if (r.lines.empty()) {
    r.fault.what = "no numbered line: the listing holds no program";
    return r;
  }
  r.ok = true;
  return r;
}

// The fault's line is empty both for the no-number fault and for the empty-listing fault, so these
// give the shorter form.
std::string fault_text(const std::string &listing_name, const ListingFault &fault) {
  if (fault.line.empty())
    return listing_name + ": " + fault.what;
  return listing_name + " line " + fault.line + ": " + fault.what;
}

}  // namespace tape
