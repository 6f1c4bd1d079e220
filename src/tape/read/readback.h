// A stored program read back: its lines checked one by one, as the
// machine would walk them, and the text LIST shows for them.
//
// Each line is [length][number, low][number, high][body][FF], the length
// counting the whole line (at least 4); the numbers rise from 1 to 9999;
// a byte 00 where the next length would stand ends the program, and
// nothing follows it.
#ifndef MIDIBAS_TAPE_READBACK_H
#define MIDIBAS_TAPE_READBACK_H

#include <stddef.h>

#include <string>

namespace tape {

struct StoredCheck {
  bool ok = false;
  size_t lines = 0;          // the lines read whole before any fault
  unsigned first = 0, last = 0;  // their first and last numbers
  std::string fault;         // what is wrong and where, in words; "" when ok
};

// Walks the program's lines; `origin` is added to the byte offsets the
// fault names (the program's place in its file).
StoredCheck check_stored(const std::string &program, size_t origin = 0);

// The program as LIST shows it: each line's number, a blank and its body
// with every code written as its word, ending CR LF. Only for a program
// check_stored finds whole.
std::string list_stored(const std::string &program);

}  // namespace tape

#endif
