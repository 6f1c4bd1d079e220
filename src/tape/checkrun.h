// midibas-tape --check [--listing] FILE...: each file read and checked
// (check.h), the report on standard output, the listings written.
#ifndef MIDIBAS_TAPE_CHECKRUN_H
#define MIDIBAS_TAPE_CHECKRUN_H

#include "options.h"

namespace tape {

// Returns the exit status: 0 when every program of every file read whole,
// else 1.
int run_check(const Options &options);

}  // namespace tape

#endif
