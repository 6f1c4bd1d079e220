// midibas-tape: writes a BASIC listing as the target machine's tape, a
// tape file for emulators and the tape sound for its cassette input.
#include <string>
#include <vector>

#include "run.h"
#include "sys.h"

int main(int argc, char **argv) {
  sys::console_init();
  std::vector<std::string> args(argv + 1, argv + argc);
  return tape::run(args);
}
