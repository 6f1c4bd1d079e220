// midibas in memory: the whole run of `midibas NAME` on a MIDI file held in
// memory, for a program that carries the converter inside it (the web
// page). The input is a block of bytes, the console and tvcsound.txt
// collect in strings, and standard input gives an empty line.
#ifndef MIDIBAS_MEMRUN_H
#define MIDIBAS_MEMRUN_H

#include <stdint.h>

#include <string>

struct MEMRUN {
  int status;           // the exit status
  bool listing_made;    // tvcsound.txt was created
  std::string listing;  // its bytes, as a run leaves them
  std::string console;  // everything the run printed
};

// Runs the converter on the file `name` holding `size` bytes at `data`,
// with no transpose and the default status byte.
void MEMCONVERT(const char *name, const uint8_t *data, uint32_t size, MEMRUN *run);

#endif
