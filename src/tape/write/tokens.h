// The tokenizer: a line's text as the machine stores it.
//
// Outside quotes, at each position the keywords and symbols are tried from
// the highest code down, without regard to case, and the first that
// matches is stored as its one-byte code; any other character is stored
// with lower-case letters raised. A quote starts and ends a text stored as
// typed. After DATA the rest is stored as typed (quotes still pair up)
// until a ':' or '!' outside quotes; after REM or '!' the rest of the line
// is stored as typed. Numbers are stored as their digits.
#ifndef MIDIBAS_TAPE_TOKENS_H
#define MIDIBAS_TAPE_TOKENS_H

#include <string>

namespace tape {

enum : unsigned char {
  TOKEN_DATA = 0xFB,
  TOKEN_REM = 0xFC,
  TOKEN_COLON = 0xFD,
  TOKEN_BANG = 0xFE,
};

// Appends the stored form of `text` (printable ASCII) to `out`.
void tokenize(const std::string &text, std::string *out);

// The keyword or symbol a stored code stands for, as LIST shows it;
// nullptr for a byte that is no code (typed characters and unknown codes).
const char *token_word(unsigned char code);

}  // namespace tape

#endif
