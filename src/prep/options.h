// The command line: options and operands into the run's settings.
#ifndef MIDIBAS_PREP_OPTIONS_H
#define MIDIBAS_PREP_OPTIONS_H

#include <string>
#include <vector>

#include "line.h"
#include "writer.h"

namespace prep {

struct Settings {
  int channel = 0;            // 1 to 16; 0: auto
  bool auto_transpose = true;
  int transpose = 0;
  bool fold = true;
  Unit unit;                  // 20 ms
  double speed = 100.0;       // percent
  Window window;              // seconds of the file
  bool quiet = false;
};

struct Command {
  enum What { RUN, LIST, HELP, VERSION, USAGE_ERROR } what = RUN;
  std::string error;          // for USAGE_ERROR
  Settings settings;
  std::string input, output;  // output "" until defaulted
};

Command parse_command(const std::vector<std::string> &args);

// The output's default name: INPUT's file name without its extension,
// plus ".tvc.mid", in the current folder.
std::string default_output(const std::string &input);

// A time as --from and --to take it: seconds, m:ss or m:ss.fff.
bool parse_time(const std::string &text, double *seconds);

// A unit in milliseconds, 1 to 1000, as an exact decimal.
bool parse_unit(const std::string &text, Unit *unit);

}  // namespace prep

#endif
