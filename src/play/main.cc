// midibas-play: renders a midibas listing to a WAV file as the target
// machine's player routine would sound it.
#include <string>
#include <vector>

#include "run.h"
#include "sys.h"

int main(int argc, char **argv) {
  sys::console_init();
  std::vector<std::string> args(argv + 1, argv + argc);
  return play::run(args);
}
