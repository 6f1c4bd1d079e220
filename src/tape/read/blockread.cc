#include "blockread.h"

#include "sectors.h"

namespace tape {

namespace {

const double LEADER_HZ = 2128;
const double ZERO_RATIO = 2128.0 / 1812;  // a 0's cycle against the leader's
const double ONE_RATIO = 2128.0 / 2577;
const double SLOWEST = 0.8, FASTEST = 1.25;  // the speeds a leader is looked for at
const unsigned LEADER_RUN = 256;              // cycles (two a cycle) that make a leader
const double LEADER_SPREAD = 0.15;            // a leader cycle against the average
const double LEADER_KEEP = 0.2;
const unsigned LEADER_LOST = 32;              // odd cycles in a row
const unsigned RUN_KEPT = 32;                 // a run this long outlasts odd cycles
const double SYNC_LOW = 1.45, SYNC_HIGH = 1.8;  // the sync's 1.566 of a leader cycle
const double TOO_EARLY = 0.55;                // a cycle shorter than this is noise
const double PAUSE = 3.0;                     // a cycle longer than this is a dropout
const double BLOCK_END_SECONDS = 0.25;
const double LEADER_LIKE = 0.06;              // a cycle this near the leader's, in a block
const unsigned NEW_LEADER = 48;               // such cycles in a row: a new leader
const double FOLLOW = 1.0 / 32;               // the clock's pull towards each bit read
const unsigned HEADER_BYTES = 6 + 2 + 1 + 10 + 16 + 3;
const size_t SECTOR_BYTES = 256 + 5;
const size_t SLACK_BITS = 64;
const size_t MOST_DROPOUTS = 100;

}  // namespace

BlockReader::BlockReader(long rate) : rate_(rate), finder_(rate) {}

void BlockReader::crossing(const Crossing &c) {
  // A whole cycle ends at every crossing, counted from the one before in
  // the same direction: the lengths of the leader's cycles come out the
  // same whether the halves are even or not (a DC offset, a clipped side).
  double &last = c.up ? last_up_ : last_down_;
  double cycle = c.time - last;
  last = c.time;
  switch (state_) {
  case SEARCH:
    search(cycle, c);
    break;
  case LEADER:
    leader(cycle, c);
    break;
  case BLOCK:
    block(c);
    break;
  }
}

void BlockReader::start_search() {
  state_ = SEARCH;
  run_ = 0;
}

void BlockReader::search(double cycle, const Crossing &c) {
  double nominal = (double)rate_ / LEADER_HZ;
  bool in_range = cycle >= nominal / FASTEST && cycle <= nominal / SLOWEST;
  if (run_ > 0 && in_range && cycle > average_ * (1 - LEADER_SPREAD) &&
      cycle < average_ * (1 + LEADER_SPREAD)) {
    run_++;
    run_sum_ += cycle;
    run_peaks_ += c.peak;
    average_ = run_sum_ / run_;
    odd_ = 0;
  } else if (run_ >= RUN_KEPT && ++odd_ < LEADER_LOST) {
    // A cycle bent by noise: a run well begun goes on past it.
  } else if (in_range) {
    run_ = 1;
    run_start_ = c.time - cycle;
    run_sum_ = average_ = cycle;
    run_peaks_ = c.peak;
    run_clipped_ = finder_.clipped();
    odd_ = 0;
  } else {
    run_ = 0;
  }
  if (run_ >= LEADER_RUN) {
    state_ = LEADER;
    odd_ = 0;
  }
}

void BlockReader::leader(double cycle, const Crossing &c) {
  if (cycle > average_ * (1 - LEADER_KEEP) && cycle < average_ * (1 + LEADER_KEEP)) {
    run_++;
    run_sum_ += cycle;
    run_peaks_ += c.peak;
    // The clock the block starts with: the leader's last hundred cycles
    // or so.
    average_ += (cycle - average_) / 128;
    odd_ = 0;
    return;
  }
  // The sync: the first cycle far longer than the leader's. The one ending
  // half a cycle before it, half leader and half sync, is shorter (unless
  // the halves are very uneven), and so is the one half a cycle after it.
  if (cycle > average_ * SYNC_LOW && cycle < average_ * SYNC_HIGH) {
    current_ = BlockRead();
    current_.start = seconds(run_start_);
    current_.sync = seconds(c.time);
    current_.speed = (double)rate_ / LEADER_HZ / (run_sum_ / run_);
    current_.level = run_peaks_ / run_;
    boundary_up_ = c.up;
    boundary_ = c.time;
    cycle_ = average_;
    leader_like_ = 0;
    max_bits_ = 8 * HEADER_BYTES + SLACK_BITS;
    bits_.clear();
    bit_times_.clear();
    state_ = BLOCK;
    return;
  }
  if (++odd_ >= LEADER_LOST)
    start_search();
}

void BlockReader::block(const Crossing &c) {
  if (c.up != boundary_up_)
    return;
  double length = c.time - boundary_;
  double ratio = length / cycle_;
  if (ratio < TOO_EARLY)
    return;  // noise: the cycle goes on to the next crossing
  boundary_ = c.time;
  if (ratio > PAUSE) {
    if (seconds(length) >= BLOCK_END_SECONDS) {
      end_block();
      return;
    }
    if (current_.dropouts.size() < MOST_DROPOUTS)
      current_.dropouts.push_back({seconds(c.time - length), seconds(length)});
    return;
  }
  bool one = ratio < 1;
  bits_.push_back(one ? 1 : 0);
  bit_times_.push_back(c.time - length);
  cycle_ += (length / (one ? ONE_RATIO : ZERO_RATIO) - cycle_) * FOLLOW;

  if (ratio > 1 - LEADER_LIKE && ratio < 1 + LEADER_LIKE) {
    if (++leader_like_ >= NEW_LEADER) {
      // The block is over and the next one's leader is under way.
      bits_.resize(bits_.size() - leader_like_);
      bit_times_.resize(bits_.size());
      double cycle = cycle_;
      end_block();
      state_ = LEADER;
      run_ = 1;
      run_start_ = c.time - leader_like_ * cycle;
      run_sum_ = average_ = cycle;
      run_peaks_ = c.peak;
      run_clipped_ = finder_.clipped();
      odd_ = 0;
      return;
    }
  } else {
    leader_like_ = 0;
  }

  if (bits_.size() == 48) {
    bool header = false;
    unsigned count = 0;
    if (!block_start(bits_, &header, &count)) {
      start_search();  // not a block: a sync heard in noise
      return;
    }
    current_.header = header;
    current_.count = count;
    max_bits_ = 8 * (header ? HEADER_BYTES : 6 + count * SECTOR_BYTES) + SLACK_BITS;
  }
  if (bits_.size() >= max_bits_)
    end_block();
}

void BlockReader::end_block() {
  start_search();
  if (bits_.size() < 48)
    return;
  current_.clipped = finder_.clipped() - run_clipped_;
  size_t end = read_sectors(bits_, bit_times_, rate_, &current_, &scratch_);
  // What follows the last sector is no longer the block's: its closing
  // leader cycles, then silence or noise.
  current_.end = seconds(end < bit_times_.size() ? bit_times_[end] : boundary_);
  std::vector<Dropout> &d = current_.dropouts;
  while (!d.empty() && d.back().time >= current_.end)
    d.pop_back();
  blocks_.push_back(std::move(current_));
  current_ = BlockRead();
}

void BlockReader::finish() {
  if (state_ == BLOCK)
    end_block();
}

}  // namespace tape
