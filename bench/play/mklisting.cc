// mklisting: writes the benchmark's listing, as midibas writes one: the
// player routine, then PAIRS pairs on DATA lines of 19, closed by -1,-1.
// The notes walk up and down the pitch table with a rest after every
// third; durations run from 1 to 12 units. Prints the listing's length in
// units.
//
//   mklisting PAIRS FILE
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "routine.h"
#include "table.h"

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: mklisting PAIRS FILE\n");
    return 2;
  }
  long pairs = atol(argv[1]), units = 0;
  std::string s = ROUTINE, line;
  int number = 300, on_line = 0;
  auto item = [&](long v) {
    if (line.empty())
      line = std::to_string(number) + " data ";
    else
      line += ",";
    line += std::to_string(v);
  };
  for (long k = 0; k < pairs; k++) {
    long step = k % (2 * NOTES - 2);
    int pitch = k % 4 == 3 ? 4095 : SOUND[step < NOTES ? step : 2 * NOTES - 2 - step];
    long duration = 1 + k % 12;
    units += duration + 4;
    item(pitch);
    item(duration);
    if (++on_line == 19) {
      s += line + "\r\n";
      line.clear();
      on_line = 0;
      number += 10;
    }
  }
  item(-1);
  item(-1);
  s += line + "\r\n";
  FILE *f = fopen(argv[2], "wb");
  if (f == nullptr || fwrite(s.data(), 1, s.size(), f) != s.size() || fclose(f) != 0) {
    perror(argv[2]);
    return 1;
  }
  printf("%ld\n", units);
  return 0;
}
