// What the reader finds of one block on a tape sound: where it lies, the
// speed and level of its leader, its sectors as judged (sectors.h), their
// bytes and the dropouts in it. The reader (blockread.h) fills it in.
#ifndef MIDIBAS_TAPE_FOUND_H
#define MIDIBAS_TAPE_FOUND_H

#include <stdint.h>

#include <string>
#include <vector>

namespace tape {

struct SectorRead {
  enum Fault { GOOD, CRC, NUMBER, SIZE, FLAG, MISSING };
  unsigned number = 0;  // the number it should carry
  Fault fault = MISSING;
  unsigned found = 0;   // the number it carries (NUMBER), its size byte (SIZE)
  double time = 0;      // its first bit, in seconds
};

struct Dropout {
  double time;     // seconds
  double seconds;  // how long
};

struct BlockRead {
  bool header = false;   // the header block, else the data block
  double start = 0;      // its leader's start, in seconds
  double sync = 0;       // the sync, in seconds
  double end = 0;        // its last bit read, in seconds
  double speed = 1;      // against the nominal speed, from the leader
  double level = 0;      // the leader's peak, full scale 1
  uint64_t clipped = 0;  // samples at full scale from its leader on
  unsigned count = 0;    // the sectors it says it holds
  std::vector<SectorRead> sectors;  // one per sector, in order
  std::string bytes;     // the sectors' contents, in order (only whole when every sector is)
  std::vector<Dropout> dropouts;
  bool whole() const;
};

}  // namespace tape

#endif
