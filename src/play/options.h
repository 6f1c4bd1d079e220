// The command line: midibas-play [OPTIONS] [LISTING [WAV]].
#ifndef MIDIBAS_PLAY_OPTIONS_H
#define MIDIBAS_PLAY_OPTIONS_H

#include <string>
#include <vector>

#include "cli.h"
#include "score.h"

namespace play {

// With the flags: quiet, help, version.
struct Options : cli::Flags {
  std::string listing = "tvcsound.txt";
  std::string wav;  // LISTING with .wav for its extension when not given
  Unit unit{20, 1};
  long rate = 44100;
};

using ParsedOptions = cli::ParsedAs<Options>;

ParsedOptions parse_options(const std::vector<std::string> &args);

// The name with its extension replaced by .wav (or .wav added when it has
// none). Both / and \ separate folders, on every system.
std::string wav_name(const std::string &listing);

// The text of --help, lines ending in CR LF.
std::string help_text();

}  // namespace play

#endif
