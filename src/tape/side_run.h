// midibas-tape --side: the run that writes a side.
#ifndef MIDIBAS_TAPE_SIDE_RUN_H
#define MIDIBAS_TAPE_SIDE_RUN_H

#include "options.h"

namespace tape {

// Reads every listing, writes the side's WAV and each listing's tape file,
// and prints the lines; returns the exit status.
int run_side(const Options &options);

}  // namespace tape

#endif
