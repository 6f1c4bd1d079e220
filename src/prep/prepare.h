// The whole preparation in memory: the input file's bytes and the
// settings in, the output file's bytes and what to tell the user out.
#ifndef MIDIBAS_PREP_PREPARE_H
#define MIDIBAS_PREP_PREPARE_H

#include <stddef.h>

#include <string>
#include <vector>

#include "options.h"
#include "plan.h"
#include "writer.h"

namespace prep {

struct Prepared {
  bool ok = false;
  std::string error;                  // why the input cannot be used
  std::vector<std::string> warnings;  // one per kind of damage
  std::string file;                   // the output's bytes
  Plan plan;
  int channel = 0;
  int program = -1;
  size_t left_out = 0, folded = 0, dropped = 0;
  int shift = 0;
  Reach reach{false, 0, 0};
};

Prepared prepare(const std::string &input, const Settings &settings);

struct Listed {
  bool ok = false;
  std::string error;
  std::vector<std::string> warnings;
  std::string table;  // CR LF lines
};

Listed list_channels(const std::string &input, const Settings &settings);

// The one-line summary of a preparation (no prefix, no line end), ending
// with the size of the program midibas's listing makes on the target and
// the memory it fits; and the note on a stream longer than midibas reads
// ("" when it reads it whole).
std::string summary(const Prepared &p, const Settings &settings);
std::string reach_note(const Prepared &p, const Settings &settings);

}  // namespace prep

#endif
