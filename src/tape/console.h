// What midibas-tape's front ends say on standard error, and the exit
// statuses they return.
#ifndef MIDIBAS_TAPE_CONSOLE_H
#define MIDIBAS_TAPE_CONSOLE_H

#include <new>
#include <string>
#include <vector>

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

// A made tape's or side's summary line (unless quiet), then its warnings.
void print_made(const std::string &summary, const std::vector<std::string> &warnings,
                bool quiet);

// Writes the file whole; false, said, when it cannot be.
bool write_whole(const std::string &path, const std::string &bytes);

// *result = make(request) (make_tape, make_side): -1 when it is made, else
// the exit status, its refusal said (or that memory ran out).
template <class Result, class Request>
int make_or_say(Result (*make)(const Request &), const Request &request, Result *result) {
  try {
    *result = make(request);
  } catch (const std::bad_alloc &) {
    return fail("not enough memory for the tape sound");
  }
  if (result->status != EXIT_DONE) {
    print(result->refusal);
    return result->status;
  }
  return -1;
}

}  // namespace tape

#endif
