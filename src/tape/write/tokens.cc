#include "tokens.h"

namespace tape {

namespace {

// The keywords and symbols from the highest code down; 0x95 is the lowest.
// A9, AA, CA and CB are unknown and never stored.
const char *const WORDS[] = {
    "!",         ":",        "REM",       "DATA",     "CLOSE",    "CLS",      "CONTINUE",
    "DEF",       "DELETE",   "DIM",       "ELSE",     "END",      "FOR",      "GET",
    "GOSUB",     "GOTO",     "GRAPHICS",  "IF",       "INPUT",    "LET",      "LIST",
    "LLIST",     "LOAD",     "LOMEM",     "NEW",      "NEXT",     "OK",       "ON",
    "OPEN",      "OUTPUT",   "OUT",       "PLOT",     "POKE",     "PRINT",    "RANDOMIZE",
    "READ",      "RESTORE",  "RETURN",    "RUN",      "SAVE",     "SET",      "SOUND",
    "STOP",      "TRACE",    "VERIFY",    "EXT",      "LPRINT",   "AUTO",     "FKEY",
    "RENUMBER",  "EXCEPTION", nullptr,    nullptr,    "AND",      "CHARACTER", "DELAY",
    "DURATION",  "INKEY$",   "INK",       "MODE",     "NOT",      "OFF",      "ORD",
    "OR",        "PAINT",    "PALETTE",   "PAPER",    "PITCH",    "PROMPT",   "RATE",
    "STEP",      "STYLE",    "TAB",       "THEN",     "TO",       "VOLUME",   "XOR",
    "ATN",       "AT",       "USING",     "BORDER",   "ELLIPSE",  "RECTANGLE", "POLIGON",
    nullptr,     nullptr,    "*",         "#",        "=>",       "><",       ",",
    "=<",        "-",        "/",         ";",        "^",        ">=",       "<>",
    ">",         "<=",       "=",         "<",        "+",        "&",        "(",
    ")",
};
const unsigned HIGHEST = 0xFE;
const unsigned WORD_COUNT = sizeof WORDS / sizeof WORDS[0];
static_assert(HIGHEST + 1 - WORD_COUNT == 0x95, "the codes run from FE down to 95");

char raised(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c; }

// The length of `word` when the text at `at` starts with it (case aside),
// else 0.
size_t match(const std::string &text, size_t at, const char *word) {
  size_t n = 0;
  for (; word[n] != '\0'; n++)
    if (at + n >= text.size() || raised(text[at + n]) != word[n])
      return 0;
  return n;
}

// The code of the first keyword or symbol at `at` and its length; 0 for
// none.
unsigned token_at(const std::string &text, size_t at, size_t *length) {
  for (unsigned i = 0; i < WORD_COUNT; i++) {
    if (WORDS[i] == nullptr)
      continue;
    size_t n = match(text, at, WORDS[i]);
    if (n > 0) {
      *length = n;
      return HIGHEST - i;
    }
  }
  return 0;
}

// Copies a quoted text from its opening quote at `at` through its closing
// quote (or to the end); returns the position after it.
size_t copy_quoted(const std::string &text, size_t at, std::string *out) {
  size_t close = text.find('"', at + 1);
  size_t end = close == std::string::npos ? text.size() : close + 1;
  out->append(text, at, end - at);
  return end;
}

// After DATA: the items as typed up to a ':' or '!' outside quotes, which
// is stored as its code. Returns the position after what was stored, and
// whether tokenizing resumes there (false: the rest was stored as typed).
size_t copy_data(const std::string &text, size_t at, std::string *out, bool *resume) {
  while (at < text.size()) {
    char c = text[at];
    if (c == '"') {
      at = copy_quoted(text, at, out);
    } else if (c == ':') {
      *out += (char)TOKEN_COLON;
      *resume = true;
      return at + 1;
    } else if (c == '!') {
      *out += (char)TOKEN_BANG;
      out->append(text, at + 1, std::string::npos);
      *resume = false;
      return text.size();
    } else {
      *out += c;
      at++;
    }
  }
  *resume = false;
  return at;
}

}  // namespace

void tokenize(const std::string &text, std::string *out) {
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] == '"') {
      at = copy_quoted(text, at, out);
      continue;
    }
    size_t length = 0;
    unsigned code = token_at(text, at, &length);
    if (code == 0) {
      *out += raised(text[at]);
      at++;
      continue;
    }
    *out += (char)code;
    at += length;
    if (code == TOKEN_REM || code == TOKEN_BANG) {
      out->append(text, at, std::string::npos);
      return;
    }
    if (code == TOKEN_DATA) {
      bool resume = false;
      at = copy_data(text, at, out, &resume);
      if (!resume)
        return;
    }
  }
}

const char *token_word(unsigned char code) {
  if (code > HIGHEST || code < HIGHEST + 1 - WORD_COUNT)
    return nullptr;
  return WORDS[HIGHEST - code];
}

}  // namespace tape
