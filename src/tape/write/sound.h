// The tape sound: the two blocks as the machine's cassette input hears
// them, one full cycle of a sine per bit, least significant bit first: a 0
// is a cycle of 1812 Hz, a 1 one of 2577 Hz; the leader is cycles of
// 2128 Hz and the sync one cycle of 1359 Hz. In order: 1 s of silence,
// 10240 leader cycles, the sync, the header block, 5 leader cycles, 1 s of
// silence, 5120 leader cycles, the sync, the data block, 5 leader cycles,
// 1 s of silence. A side holds several such sounds, one after another,
// with silence between them.
//
// Time is counted exactly, in ticks of 1 / TICKS_PER_SECOND s, which every
// cycle lasts a whole number of; each sample is taken at its own exact
// time within its cycle, so nothing drifts however long the tape. The
// cycles start upward from zero and peak at LEVEL (about -3 dB of full
// scale), and the arithmetic per sample is integer: the same samples on
// every system.
#ifndef MIDIBAS_TAPE_SOUND_H
#define MIDIBAS_TAPE_SOUND_H

#include <stdint.h>

#include <string>
#include <vector>

namespace tape {

enum : int { LEVEL = 23170 };  // 32768 / sqrt(2)

// The lowest common multiple of the four frequencies.
enum : uint64_t { TICKS_PER_SECOND = 2484186768u };

class TapeSound {
public:
  TapeSound() = default;

  // One program's tape sound.
  TapeSound(const std::string &header_block, const std::string &data_block);

  // Adds one program's tape sound at the end; returns the tick it starts
  // at.
  uint64_t add_program(const std::string &header_block, const std::string &data_block);

  // Adds silence of `ticks` at the end.
  void add_silence(uint64_t ticks);

  // The whole tape's length in ticks.
  uint64_t ticks() const { return ticks_; }

  // The samples a second rate needs: every sample time before the end.
  uint64_t samples(long rate) const;

  // The whole WAV file at this rate (22050 to 192000). Throws
  // std::bad_alloc or std::length_error when it cannot be held in memory.
  std::string wav(long rate) const;

private:
  enum Part : uint8_t { ZERO, ONE, LEADER, SYNC, SILENCE };

  void add(Part part, unsigned count);
  void add_bytes(const std::string &bytes);
  void render(long rate, unsigned char *out) const;

  std::vector<uint8_t> parts_;
  std::vector<uint64_t> silences_;  // each SILENCE part's length in ticks, in order
  uint64_t ticks_ = 0;
};

}  // namespace tape

#endif
