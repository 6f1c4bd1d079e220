// The command line: options and operands into the run's settings.
#ifndef MIDIBAS_PREP_OPTIONS_H
#define MIDIBAS_PREP_OPTIONS_H

#include <string>
#include <vector>

#include "line.h"
#include "writer.h"

namespace prep {

struct Settings {
  std::vector<int> channels;  // 1 to 16, ascending, each once, read as one
                              // line; empty: auto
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

// --channel's value other than auto: a channel, or channels separated by
// commas, into `channels` (ascending); false with the reason in `why`.
bool parse_channels(const std::string &text, std::vector<int> *channels, std::string *why);

// How the summary and the messages name the channels: "channel 4",
// "channels 4,8".
std::string channel_words(const std::vector<int> &channels);

// A unit in milliseconds, 1 to 1000, as an exact decimal.
bool parse_unit(const std::string &text, Unit *unit);

}  // namespace prep

#endif
