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
// A side, several programs on one tape sound (what --side writes), the same
// way:
//
//   tape::SideRequest req;
//   req.programs = {{waltz_bytes, "WALTZ.txt", "WALTZ.cas", ""}, ...};
//   req.wav_name = "side.wav";            // named in the side's line
//   tape::Side s = tape::make_side(req);
//   if (s.status != 0) show(s.refusal);   // nothing to write
//   else { save(s.wav); for each of s.tapes: save(its cas), show(its summary)
//          unless quiet, show each of its warnings; then show(s.summary)
//          unless quiet, show each of s.warnings; }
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

// The silence between the programs of a side, in seconds.
constexpr double GAP_MIN = 0.5, GAP_MAX = 60, GAP_DEFAULT = 2;

// Sides longer than this many seconds warn (a side of a C60 cassette); longer
// than SIDE_LONGEST are refused.
enum : long { SIDE_WARN = 30 * 60, SIDE_LONGEST = 2 * 60 * 60 };

struct SideProgram {
  std::string listing;       // the listing's bytes
  std::string listing_name;  // named in messages; gives the default name on the tape
  std::string cas_name;      // named in its summary line
  std::string name;          // the name on the tape; "" : the default
  std::string fault;         // not "": the listing could not be had; this
                             // message line ends the side at its turn
};

struct SideRequest {
  std::vector<SideProgram> programs;  // in their order on the tape
  std::string wav_name = "side.wav";
  bool autorun = false;                // for every program
  long rate = RATE_DEFAULT;
  double gap = GAP_DEFAULT;            // seconds of silence between programs
};

struct Side {
  // 0 made; 1 a listing cannot be used, two programs take the same name
  // or the side is too long; 2 a request the command line would refuse as
  // a usage error.
  int status = 0;
  std::string refusal;                // status != 0: the one message line
  std::vector<Tape> tapes;            // status 0: each program's tape file,
                                      // summary and warnings (no wav)
  std::string wav;                    // status 0: the side's WAV file
  std::string summary;                // status 0: the side's line, with its index
  std::vector<std::string> warnings;  // status 0: the side's own, after every program's
};

// The programs are judged in order; the first that cannot be used (or has
// a fault) refuses the whole side. Each program's tape sound is the one
// make_tape makes for it, and they follow one another with the gap's
// silence between them. Throws nothing but std::bad_alloc.
Side make_side(const SideRequest &request);

// The usage error of a bad --gap, in words.
std::string gap_usage(const std::string &gap);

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
