// The fuzz target: the listing reader over any bytes, and what it reads
// turned into a score and rendered when the sound is short enough to be
// quick.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "listing.h"
#include "score.h"
#include "synth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  play::ReadResult r = play::read_listing(text);
  if (!r.ok) {
    if (r.error.what.empty())
      __builtin_trap();  // every refusal says why
    return 0;
  }
  for (const play::Pair &p : r.tune.pairs)
    if (p.pitch < 0 || p.pitch > 4095 || p.duration < 1 || p.duration > 65535)
      __builtin_trap();
  // The rate and the unit from the input's size: every kind of boundary.
  static const long RATES[] = {8000, 11025, 44100, 192000};
  long rate = RATES[size % 4];
  play::Unit unit{1 + size % 7, 1 + size % 3};
  play::Score score = play::make_score(r.tune.pairs, unit, rate);
  uint64_t at = 0;
  for (const play::Note &n : score.notes) {
    if (n.start != at || n.soft_end < n.start || n.medium_end < n.soft_end || n.end < n.medium_end)
      __builtin_trap();
    at = n.end;
  }
  if (at != score.samples)
    __builtin_trap();
  // Rendering builds tables of thousands of entries: kept to the lowest
  // rate, where they are smallest, and to short sounds.
  if (rate == 8000 && score.samples <= 20000) {
    std::vector<unsigned char> out(2 * score.samples);
    play::render(score, rate, out.data());
  }
  return 0;
}
