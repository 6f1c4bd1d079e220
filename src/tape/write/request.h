// What midibas-tape is asked for and what it gives back (tape.h makes
// them): one listing's tape, or a side of several; the limits of the
// settings, the names a listing's file name gives, and the words of a
// setting's usage error.
#ifndef MIDIBAS_TAPE_REQUEST_H
#define MIDIBAS_TAPE_REQUEST_H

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

// Every message line starts so.
const char MESSAGE_PREFIX[] = "midibas-tape: ";

// A Tape or a Side refused with `status`, its message line saying why.
template <class Result>
Result refused(int status, const std::string &why) {
  Result r;
  r.status = status;
  r.refusal = MESSAGE_PREFIX + why;
  return r;
}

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

// The name on the tape: `name`, or the default for the listing when it is
// "", raised to upper case.
std::string name_on_tape(const std::string &listing_name, const std::string &name);

// The usage errors of a bad --name, --rate and --gap, in words.
std::string name_usage(const std::string &name);
std::string rate_usage(const std::string &rate);
std::string gap_usage(const std::string &gap);

}  // namespace tape

#endif
