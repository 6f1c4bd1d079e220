// What a companion program answers before any work.
#ifndef MIDIBAS_SHARED_ANSWER_H
#define MIDIBAS_SHARED_ANSWER_H

#include <string>

namespace answer {

// A usage error is said on standard error with a pointer to --help
// (status 2); --help's text, or "PROGRAM VERSION", is printed on standard
// output (status 0, or 1 when it cannot be written). -1 when there is
// nothing to answer.
int early(const std::string &program, const std::string &usage_error, bool help, bool version,
          const std::string &help_text);

}  // namespace answer

#endif
