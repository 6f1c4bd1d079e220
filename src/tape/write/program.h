// The program as the machine stores it: each line as [length][number, low
// byte][number, high byte][body][FF], the length counting the whole line,
// then one byte 00 after the last line.
#ifndef MIDIBAS_TAPE_PROGRAM_H
#define MIDIBAS_TAPE_PROGRAM_H

#include <stddef.h>

#include <string>
#include <vector>

#include "listing.h"

namespace tape {

// The longest body a line can store: its length byte counts to 255.
enum : size_t { BODY_MAX = 251 };

struct ProgramResult {
  bool ok = false;
  std::string bytes;  // the stored program, its closing 00 included
  ListingFault fault;
};

// The lines tokenized and stored. Refused: a body longer than BODY_MAX,
// and a program whose DATA items, taken two by two from the first as READ
// takes them, never reach the pair -1,-1 (a failed midibas run leaves its
// listing so; the player would stop with an error at its end).
ProgramResult make_program(const std::vector<Line> &lines);

}  // namespace tape

#endif
