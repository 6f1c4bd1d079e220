// The listing reader: the DATA items of a BASIC listing, in the order the
// target's READ takes them, paired up as pitch and duration.
//
// Lines end in CR LF or LF. A line that starts with a line number and whose
// statement is DATA is a DATA line; every other line is left alone. When
// two lines carry the same number, the later one stands, as when the lines
// are typed in. The pitch -1 ends the tune; items after it are not read.
#ifndef MIDIBAS_PLAY_LISTING_H
#define MIDIBAS_PLAY_LISTING_H

#include <string>
#include <vector>

namespace play {

struct Pair {
  int pitch;     // 0..4095
  long duration; // 1..65535 units
};

struct Tune {
  std::vector<Pair> pairs;
  // The listing ends without -1 (a failed midibas run leaves it so): the
  // pairs are those of its complete lines. last_line is the number of the
  // last DATA line read, as written.
  bool cut_short = false;
  std::string last_line;
};

// Why a listing cannot be used. line is the DATA line's number as written
// ("" when the fault is not on one line), text the offending item or "".
struct ListingError {
  std::string line;
  std::string what;
};

struct ReadResult {
  bool ok = false;
  Tune tune;
  ListingError error;
};

ReadResult read_listing(const std::string &text);

}  // namespace play

#endif
