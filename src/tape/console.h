// What midibas-tape's front ends say on standard error, and the exit
// statuses they return.
#ifndef MIDIBAS_TAPE_CONSOLE_H
#define MIDIBAS_TAPE_CONSOLE_H

#include <string>

namespace tape {

enum : int { EXIT_DONE = 0, EXIT_FAILED = 1, EXIT_USAGE = 2 };

// One whole message line on standard error, ended CR LF. When even that
// cannot be written there is nowhere left to tell; the exit status still
// says how it went.
void print(const std::string &line);

// The words as a message line: "midibas-tape: " and the words.
void say(const std::string &words);

// say(words); returns EXIT_FAILED.
int fail(const std::string &words);

}  // namespace tape

#endif
