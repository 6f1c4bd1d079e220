// One run of midibas-tape: options, listing, tape file and tape sound.
#ifndef MIDIBAS_TAPE_RUN_H
#define MIDIBAS_TAPE_RUN_H

#include <string>
#include <vector>

namespace tape {

// Runs the program on its arguments (without the program's name); returns
// the exit status.
int run(const std::vector<std::string> &args);

}  // namespace tape

#endif
