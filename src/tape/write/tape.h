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
// The requests and results are in request.h. Sources: src/tape/write/*.cc,
// with src/shared/cli.cc, memory.cc, sine.cc and wav.cc (include folders
// src/tape/write and src/shared).
// make_tape throws nothing but std::bad_alloc.
#ifndef MIDIBAS_TAPE_TAPE_H
#define MIDIBAS_TAPE_TAPE_H

#include "request.h"

namespace tape {

Tape make_tape(const Request &request);

// The programs are judged in order; the first that cannot be used (or has
// a fault) refuses the whole side. Each program's tape sound is the one
// make_tape makes for it, and they follow one another with the gap's
// silence between them. Throws nothing but std::bad_alloc.
Side make_side(const SideRequest &request);

}  // namespace tape

#endif
