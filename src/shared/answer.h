// What a companion program answers before any work.
#ifndef MIDIBAS_SHARED_ANSWER_H
#define MIDIBAS_SHARED_ANSWER_H

#include <string>

#include "cli.h"

namespace answer {

// A usage error is said on standard error with a pointer to --help
// (status 2); on --help the text help_text() gives, or on --version
// "PROGRAM VERSION", is printed on standard output (status 0, or 1 when
// it cannot be written). -1 when there is nothing to answer.
int early(const std::string &program, const std::string &usage_error, const cli::Flags &flags,
          std::string (*help_text)());

}  // namespace answer

#endif
