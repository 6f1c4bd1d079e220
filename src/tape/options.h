// The command line: midibas-tape [OPTIONS] [LISTING [CAS]], or
// midibas-tape --side WAV [OPTIONS] LISTING...
#ifndef MIDIBAS_TAPE_OPTIONS_H
#define MIDIBAS_TAPE_OPTIONS_H

#include <string>
#include <vector>

#include "cli.h"
#include "request.h"

namespace tape {

// With the flags: quiet, help, version.
struct Options : cli::Flags {
  std::string listing = "tvcsound.txt";
  std::string cas;   // LISTING with .cas for its extension when not given
  std::string wav;   // "" : no tape sound
  std::string name;  // "" : from LISTING
  bool autorun = false;
  long rate = RATE_DEFAULT;
  // --check FILE...: the files to check instead of a listing to write;
  // --listing: each program read whole written back as NAME.txt.
  bool check = false;
  bool listing_out = false;
  std::vector<std::string> check_files;
  // --side: every LISTING's tape sound on one WAV, each LISTING's tape file
  // beside it.
  std::string side;                   // the side's WAV; "" : one program
  std::vector<std::string> listings;  // with --side: the LISTINGs in order
  double gap = GAP_DEFAULT;           // seconds of silence between them
};

using ParsedOptions = cli::ParsedAs<Options>;

ParsedOptions parse_options(const std::vector<std::string> &args);

// The text of --help, lines ending in CR LF.
std::string help_text();

}  // namespace tape

#endif
