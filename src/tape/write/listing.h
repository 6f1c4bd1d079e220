// The listing reader: a BASIC listing's numbered lines, as typed.
//
// Lines end in CR LF or LF (the last may lack its end); a byte-order mark
// before the first line is skipped, and so are lines that are empty or
// only blanks. Every other line starts with its line number, 1 to 9999 and
// rising, whose digits are followed by the line's text; every byte of it
// is printable ASCII (0x20 to 0x7E).
#ifndef MIDIBAS_TAPE_LISTING_H
#define MIDIBAS_TAPE_LISTING_H

#include <string>
#include <vector>

namespace tape {

struct Line {
  unsigned number;          // 1 to 9999
  std::string number_text;  // the digits as written
  std::string text;         // after the number, the blanks right after it dropped
};

// Why a listing cannot be used: the line's number as written in `line`
// ("" when the fault is not on a numbered line), and what is wrong.
struct ListingFault {
  std::string line;
  std::string what;
};

struct ReadResult {
  bool ok = false;
  std::vector<Line> lines;  // at least one when ok
  ListingFault fault;
};

ReadResult read_listing(const std::string &bytes);

// The fault as the message says it, after the listing's name
// ("tvcsound.txt line 300: ..." or "tvcsound.txt: ...").
std::string fault_text(const std::string &listing_name, const ListingFault &fault);

}  // namespace tape

#endif
