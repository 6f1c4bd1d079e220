// One run of midibas-play: options, listing, score, sound, file.
#ifndef MIDIBAS_PLAY_RUN_H
#define MIDIBAS_PLAY_RUN_H

#include <string>
#include <vector>

namespace play {

enum : int { EXIT_DONE = 0, EXIT_FAILED = 1, EXIT_USAGE = 2 };

// Runs the program on its arguments (without the program's name); returns
// the exit status.
int run(const std::vector<std::string> &args);

}  // namespace play

#endif
