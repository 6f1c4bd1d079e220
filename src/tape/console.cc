/*
 * Writes the tape program's messages to standard error, each line ended with CR LF; say adds
 * MESSAGE_PREFIX, and print_made prints warnings even when quiet.
 */
#include "console.h"

#include "request.h"
#include "sys.h"

namespace tape {

void print(const std::string &line) { sys::write_err(line + "\r\n"); }

void say(const std::string &words) { print(MESSAGE_PREFIX + words); }

int fail(const std::string &words) {
  say(words);
  return EXIT_FAILED;
}

void print_made(const std::string &summary, const std::vector<std::string> &warnings,
                bool quiet) {
  if (!quiet)
    print(summary);
  for (const std::string &warning : warnings)
    print(warning);
}

// The failure is said here, so callers only check the result.
bool write_whole(const std::string &path, const std::string &bytes) {
  sys::Status written = sys::write_file_whole(path, bytes);
  if (!written.ok)
    say("cannot write " + path + ": " + written.why);
  return written.ok;
}

}  // namespace tape
