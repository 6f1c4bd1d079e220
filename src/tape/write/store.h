// A listing made into the program as the machine stores it, with its tape
// file and its summary line: the part of make_tape before the tape sound,
// which a side shares.
#ifndef MIDIBAS_TAPE_STORE_H
#define MIDIBAS_TAPE_STORE_H

#include <string>

#include "request.h"

namespace tape {

struct Stored {
  Tape tape;            // status, refusal; on status 0 cas, summary and warnings
  std::string program;  // status 0: the stored program
  std::string name;     // status 0: the name on the tape, raised
};

// The request's wav_name is not looked at: no tape sound is made.
Stored store(const Request &request);

// The tape sound's header block for a stored program.
std::string header_block_for(const Stored &stored, bool autorun);

}  // namespace tape

#endif
