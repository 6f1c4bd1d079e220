#include "console.h"

#include "sys.h"

namespace tape {

void print(const std::string &line) { sys::write_err(line + "\r\n"); }

void say(const std::string &words) { print("midibas-tape: " + words); }

int fail(const std::string &words) {
  say(words);
  return EXIT_FAILED;
}

}  // namespace tape
