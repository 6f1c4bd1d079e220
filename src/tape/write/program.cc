/*
 * make_program stores each line as three placeholder bytes, the tokenized body and FF. It then
 * feeds each body to EndPairWatch until the watch sees the pair -1,-1. The watch keeps its pairing
 * across lines, so a pair may span two DATA statements.
 */
#include "program.h"

#include "tokens.h"

namespace tape {

namespace {

// Follows the DATA items of the stored lines, two by two, until the pair
// -1,-1 (blanks inside an item aside).
class EndPairWatch {
public:
  bool reached() const { return reached_; }
  bool saw_data() const { return saw_data_; }

  // The DATA items of one stored body, bytes [from, to) of `stored`.
  void body(const std::string &stored, size_t from, size_t to) {
    // Bytes count as DATA items only after a DATA token. A colon or bang token, or a comma outside
    // quotes, ends an item; only the comma keeps the items going.
    bool in_data = false, quoted = false;
    for (size_t i = from; i < to && !reached_; i++) {
      unsigned char c = (unsigned char)stored[i];
      if (!in_data) {
        in_data = c == TOKEN_DATA;
        saw_data_ = saw_data_ || in_data;
        continue;
      }
      if (c == '"')
        quoted = !quoted;
      if (!quoted && (c == TOKEN_COLON || c == TOKEN_BANG || c == ',')) {
        item_end();
        in_data = c == ',';
      } else if (c != ' ') {
        item_ += (char)c;
      }
    }
    // The end of the body also ends the current item, so the last item before the line end is
    // paired as well.
    if (in_data)
      item_end();
  }

private:
  void item_end() {
    bool minus_one = item_ == "-1";
    item_.clear();
    // Items alternate between first and second of a pair; only a second -1 following a first -1
    // counts, so "5,-1,-1" does not reach the end pair.
    if (first_of_pair_) {
      first_minus_one_ = minus_one;
    } else if (first_minus_one_ && minus_one) {
      reached_ = true;
    }
    first_of_pair_ = !first_of_pair_;
  }

  std::string item_;
  bool first_of_pair_ = true, first_minus_one_ = false, reached_ = false, saw_data_ = false;
};

}  // namespace

ProgramResult make_program(const std::vector<Line> &lines) {
  ProgramResult r;
  std::string &out = r.bytes;
  EndPairWatch watch;
  for (const Line &line : lines) {
    // The length and the line number are written only after tokenizing, because the body's size is
    // known only then.
    size_t start = out.size();
    out.append(3, '\0');
    tokenize(line.text, &out);
    size_t body = out.size() - start - 3;
    if (body > BODY_MAX) {
      r.fault = {line.number_text, std::to_string(body) + " bytes as stored, more than a line " +
                                       "holds (" + std::to_string((size_t)BODY_MAX) + ")"};
      return r;
    }
    out += '\xFF';
    // The length counts the whole stored line: a 10-byte body gives 14 (3 leading bytes, the body
    // and FF).
    out[start] = (char)(body + 4);
    out[start + 1] = (char)(line.number & 0xFF);
    out[start + 2] = (char)(line.number >> 8);
    if (!watch.reached())
      watch.body(out, start + 3, start + 3 + body);
  }
  out += '\0';
  // A program with no DATA at all passes this check.
  if (watch.saw_data() && !watch.reached()) {
    r.fault.what = "cut short after line " + lines.back().number_text +
                   ": its DATA never reaches the pair -1,-1, so the program would stop " +
                   "with an error at its end";
    return r;
  }
  r.ok = true;
  return r;
}

}  // namespace tape
