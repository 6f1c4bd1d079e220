// Reading a tape sound's blocks from its zero crossings.
//
// Every crossing ends a whole cycle, from the crossing before it in the
// same direction. A leader is a long run of such cycles of one length,
// near that of 2128 Hz at 80% to 125% of the nominal speed; its length
// gives the speed. The sync is the first cycle 1.45 to 1.8 times the
// leader's; the direction of the crossing that ends it is the one that
// ends every cycle of the block. Each cycle after it is a
// bit, told apart by its length against the leader's cycle (a 0 is 1.174
// of it, a 1 0.826), the clock following the bits read to ride out slow
// changes of speed (wow). A crossing far too early (noise) is passed
// over; a pause longer than three cycles is a dropout, noted with its
// time; a quarter second of it, a new leader, or all the bits the block
// can hold end the block. The bits are then read as the block's sectors
// (sectors.h), into what is found of the block (found.h).
#ifndef MIDIBAS_TAPE_BLOCKREAD_H
#define MIDIBAS_TAPE_BLOCKREAD_H

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "crossings.h"
#include "found.h"

namespace tape {

class BlockReader {
public:
  explicit BlockReader(long rate);

  // One sample of the channel.
  void feed(float x) {
    Crossing c;
    if (finder_.feed(x, &c))
      crossing(c);
  }

  // The end of the recording: a block under way ends there.
  void finish();

  // The blocks read, handed over (once finished).
  std::vector<BlockRead> take_blocks() { return std::move(blocks_); }

private:
  enum State { SEARCH, LEADER, BLOCK };

  void crossing(const Crossing &c);
  void search(double cycle, const Crossing &c);
  void leader(double cycle, const Crossing &c);
  void block(const Crossing &c);
  void start_search();
  void end_block();
  double seconds(double samples) const { return samples / (double)rate_; }

  long rate_;
  CrossingFinder finder_;
  std::vector<BlockRead> blocks_;

  State state_ = SEARCH;
  double last_up_ = 0, last_down_ = 0;  // the last crossings' times
  // SEARCH and LEADER: the run of leader cycles.
  unsigned run_ = 0;
  double run_start_ = 0, run_sum_ = 0, run_peaks_ = 0, average_ = 0;
  uint64_t run_clipped_ = 0;
  unsigned odd_ = 0;          // cycles in a row that are not the leader's
  // BLOCK
  bool boundary_up_ = true;
  double boundary_ = 0;       // the last cycle's end
  double cycle_ = 0;          // the leader's cycle, followed through the block
  unsigned leader_like_ = 0;  // cycles in a row as long as the leader's
  size_t max_bits_ = 0;
  BlockRead current_;
  std::vector<uint8_t> bits_;
  std::vector<double> bit_times_;  // each bit's start, in samples
  std::string scratch_;
};

}  // namespace tape

#endif
