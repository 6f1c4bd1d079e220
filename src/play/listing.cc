#include "listing.h"

#include <stdint.h>

#include <map>

namespace play {

namespace {

// One line of the text, without its line end.
struct RawLine {
  std::string text;
  bool terminated;  // false only for a last line broken off before its end
};

std::vector<RawLine> split_lines(const std::string &text) {
  std::vector<RawLine> lines;
  // A byte-order mark, as some editors put at the start of a text file.
  size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) {
      lines.push_back({text.substr(pos), false});
      break;
    }
    size_t end = nl > pos && text[nl - 1] == '\r' ? nl - 1 : nl;
    lines.push_back({text.substr(pos, end - pos), true});
    pos = nl + 1;
  }
  return lines;
}

bool blank(char c) { return c == ' ' || c == '\t'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// Numbers past this are all alike to the reader: far beyond any range it
// checks, and no overflow.
const int64_t HUGE_NUMBER = 1000000000000LL;

int64_t digits_value(const std::string &s, size_t from, size_t to) {
  int64_t v = 0;
  for (size_t i = from; i < to; i++) {
    v = v * 10 + (s[i] - '0');
    if (v > HUGE_NUMBER)
      v = HUGE_NUMBER;
  }
  return v;
}

// A line with a number: the number, and for a DATA line the text of its
// items.
struct NumberedLine {
  int64_t number;
  std::string number_text;
  bool is_data;
  std::string items;
  bool terminated;
};

// The line's number and statement, or false for a line without a number.
bool parse_line(const RawLine &raw, NumberedLine *out) {
  const std::string &s = raw.text;
  size_t i = 0;
  while (i < s.size() && blank(s[i]))
    i++;
  size_t start = i;
  while (i < s.size() && digit(s[i]))
    i++;
  if (i == start)
    return false;
  out->number = digits_value(s, start, i);
  out->number_text = s.substr(start, i - start);
  out->terminated = raw.terminated;
  while (i < s.size() && blank(s[i]))
    i++;
  static const char KEYWORD[] = "data";
  out->is_data = s.size() - i >= 4;
  for (size_t k = 0; out->is_data && k < 4; k++)
    out->is_data = (s[i + k] | 0x20) == KEYWORD[k];
  if (out->is_data)
    out->items = s.substr(i + 4);
  return true;
}

// The DATA lines in the order of their numbers; the broken-off last line
// only when asked for.
std::vector<NumberedLine> data_lines(const std::vector<RawLine> &raw, bool with_broken) {
  std::map<int64_t, NumberedLine> by_number;
  for (const RawLine &r : raw) {
    NumberedLine d;
    if ((r.terminated || with_broken) && parse_line(r, &d))
      by_number[d.number] = d;
  }
  std::vector<NumberedLine> lines;
  for (const auto &entry : by_number)
    if (entry.second.is_data)
      lines.push_back(entry.second);
  return lines;
}

// An item as an integer: blanks around it, an optional sign, digits.
bool parse_item(const std::string &text, int64_t *out) {
  size_t from = 0, to = text.size();
  while (from < to && blank(text[from]))
    from++;
  while (to > from && blank(text[to - 1]))
    to--;
  bool negative = from < to && text[from] == '-';
  if (from < to && (text[from] == '-' || text[from] == '+'))
    from++;
  if (from == to)
    return false;
  for (size_t i = from; i < to; i++)
    if (!digit(text[i]))
      return false;
  int64_t v = digits_value(text, from, to);
  *out = negative ? -v : v;
  return true;
}

std::string trimmed(const std::string &text) {
  size_t from = 0, to = text.size();
  while (from < to && blank(text[from]))
    from++;
  while (to > from && blank(text[to - 1]))
    to--;
  return text.substr(from, to - from);
}

std::string quoted(const std::string &item) { return "\"" + trimmed(item) + "\""; }

enum class Outcome { Ended, OutOfData, Failed };

struct Walk {
  Outcome outcome = Outcome::OutOfData;
  std::vector<Pair> pairs;
  ListingError error;
  size_t error_line = 0;    // index into the lines of the failure
  std::string last_line;    // number of the last line whose items were read
};

// Reads the items as the player routine does: READ G,I until G is -1.
Walk walk(const std::vector<NumberedLine> &lines) {
  Walk w;
  bool have_pitch = false;
  int64_t pitch = 0;
  std::string pitch_text;
  size_t pitch_line = 0;
  auto fail = [&w](size_t line, const std::string &number, const std::string &what) {
    w.outcome = Outcome::Failed;
    w.error_line = line;
    w.error = {number, what};
    return w;
  };
  for (size_t li = 0; li < lines.size(); li++) {
    const NumberedLine &line = lines[li];
    w.last_line = line.number_text;
    size_t pos = 0;
    for (;;) {
      size_t comma = line.items.find(',', pos);
      std::string item =
          line.items.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
      int64_t v;
      if (!parse_item(item, &v))
        return fail(li, line.number_text, quoted(item) + " is not a whole number");
      if (!have_pitch) {
        if (v == -1) {
          w.outcome = Outcome::Ended;
          return w;
        }
        if (v < 0 || v > 4095)
          return fail(li, line.number_text, "pitch " + quoted(item) + " is outside 0 to 4095");
        have_pitch = true;
        pitch = v;
        pitch_text = item;
        pitch_line = li;
      } else {
        if (v == -1)
          return fail(li, line.number_text,
                      quoted(item) + " stands where a duration belongs: an odd number of "
                                     "items before the end");
        if (v < 1 || v > 65535)
          return fail(li, line.number_text,
                      "duration " + quoted(item) + " is outside 1 to 65535");
        w.pairs.push_back({(int)pitch, (long)v});
        have_pitch = false;
      }
      if (comma == std::string::npos)
        break;
      pos = comma + 1;
    }
  }
  if (have_pitch)
    return fail(pitch_line, lines[pitch_line].number_text,
                "pitch " + quoted(pitch_text) + " has no duration: an odd number of items");
  return w;
}

const char CUT_BEFORE_DATA[] = "no complete DATA line: the listing is cut short";

ReadResult failed(const ListingError &e) {
  ReadResult r;
  r.error = e;
  return r;
}

ReadResult played(Walk &&w, bool cut_short) {
  ReadResult r;
  r.ok = true;
  r.tune.pairs = std::move(w.pairs);
  r.tune.cut_short = cut_short;
  r.tune.last_line = w.last_line;
  return r;
}

}  // namespace

ReadResult read_listing(const std::string &text) {
  std::vector<RawLine> raw = split_lines(text);
  bool broken = !raw.empty() && !raw.back().terminated;

  // First as it stands: a last line without its line end may still be
  // whole, as in a listing edited by hand.
  std::vector<NumberedLine> lines = data_lines(raw, true);
  if (lines.empty())
    return failed({"", broken ? CUT_BEFORE_DATA : "no DATA line"});
  Walk w = walk(lines);
  if (w.outcome == Outcome::Ended)
    return played(std::move(w), false);
  bool fault_in_broken =
      broken && w.outcome == Outcome::Failed && !lines[w.error_line].terminated;
  if (w.outcome == Outcome::Failed && !fault_in_broken)
    return failed(w.error);
  if (!broken)
    return played(std::move(w), true);

  // Cut short: the complete lines only.
  lines = data_lines(raw, false);
  if (lines.empty())
    return failed({"", CUT_BEFORE_DATA});
  w = walk(lines);
  if (w.outcome == Outcome::Failed)
    return failed(w.error);
  bool ended = w.outcome == Outcome::Ended;
  return played(std::move(w), !ended);
}

}  // namespace play
