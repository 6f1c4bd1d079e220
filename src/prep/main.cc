// midibas-prep: any standard MIDI file, ready for midibas.
#include <string>
#include <vector>

#include "app.h"
#include "sys.h"

int main(int argc, char **argv) {
  sys::console_init();
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  return prep::run(args);
}
