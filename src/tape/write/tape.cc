#include "tape.h"

#include <stdexcept>

#include "blocks.h"
#include "cli.h"
#include "sound.h"
#include "store.h"

namespace tape {

namespace {

// The tape sound's WAV file for a stored program, and the summary's words
// on it.
std::string tape_sound(const Request &r, const Stored &stored, std::string *words) {
  TapeSound sound(header_block_for(stored, r.autorun), data_block(stored.program));
  *words = ", " + cli::minutes_seconds((double)sound.ticks() / (double)TICKS_PER_SECOND) +
           " of tape -> " + r.wav_name;
  try {
    return sound.wav(r.rate);
  } catch (const std::length_error &) {
    throw std::bad_alloc();
  }
}

}  // namespace

Tape make_tape(const Request &r) {
  Stored stored = store(r);
  if (stored.tape.status == 0 && !r.wav_name.empty()) {
    std::string words;
    stored.tape.wav = tape_sound(r, stored, &words);
    stored.tape.summary += words;
  }
  return std::move(stored.tape);
}

}  // namespace tape
