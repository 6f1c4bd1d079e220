// midibas-tape's whole work in memory, with no file or console: a listing's
// bytes and the settings in; the tape file (.cas), the tape sound (WAV)
// and the exact message lines out. The program (run.cc) only reads the
// listing, calls make_tape, writes the files and prints the lines; another
// front end (a web page built with emscripten) can do the same:
//
//   tape::Request req;
//   req.listing = bytes_of_the_listing;   // any bytes; nothing is assumed
//   req.listing_name = "tvcsound.txt";    // named in messages; gives the
//                                         // default name on the tape
//   req.cas_name = "tvcsound.cas";        // named in the summary
//   req.wav_name = "tape.wav";            // "" when no tape sound is wanted
//   req.name = "";                        // "" : from listing_name
//   req.autorun = false;
//   req.rate = 44100;
//   tape::Tape t = tape::make_tape(req);
//   if (t.status != 0) show(t.refusal);   // nothing to write
//   else { save(t.cas); if (!req.wav_name.empty()) save(t.wav);
//          show(t.summary) unless quiet; show each of t.warnings; }
//
// Every message is one whole line as the program prints it, starting
// "midibas-tape: ", without its line end (the program ends each with CR LF).
// The bytes are the same on every system.
//
// Sources: src/tape/*.cc except main.cc and run.cc, with src/shared/cli.cc,
// memory.cc, sine.cc and wav.cc (include folders src/tape and src/shared).
// make_tape throws nothing but std::bad_alloc.
#ifndef MIDIBAS_TAPE_TAPE_H
#define MIDIBAS_TAPE_TAPE_H

#include <string>
#include <vector>

namespace tape {

// The sample rates the tape sound may have.
enum : long { RATE_MIN = 22050, RATE_MAX = 192000, RATE_DEFAULT = 44100 };

struct Request {
  std::string listing;                      // the listing's bytes
  std::string listing_name = "tvcsound.txt";
  std::string cas_name = "tvcsound.cas";
  std::string wav_name;                     // "" : no tape sound
  std::string name;                         // the name on the tape; "" : the default
  bool autorun = false;                     // the program starts once loaded
  long rate = RATE_DEFAULT;                 // RATE_MIN to RATE_MAX
};

struct Tape {
  // 0 made; 1 the listing cannot be used (or the program is too long for
  // a tape); 2 a request the command line would refuse as a usage error
  // (a bad name or rate).
  int status = 0;
  std::string refusal;                // status != 0: the one message line
  std::string cas;                    // status 0: the tape file's bytes
  std::string wav;                    // status 0 and wav_name given: the WAV file's bytes
  std::string summary;                // status 0: printed first, unless --quiet
  std::vector<std::string> warnings;  // status 0: printed after it, always
};

Tape make_tape(const Request &request);

// The default CAS file name for a listing: its extension replaced by .cas
// (or .cas added). Both / and \ separate folders.
std::string cas_name_for(const std::string &listing_name);

// The default name on the tape for a listing: its base name without the
// extension, raised to upper case, with only A-Z and 0-9 kept, cut to 10;
// TUNE when nothing is left.
std::string tape_name_for(const std::string &listing_name);

// True for a name the tape takes as given: 1 to 10 of A-Z, a-z, 0-9 (lower
// case is raised when stored).
bool valid_tape_name(const std::string &name);

}  // namespace tape

#endif
