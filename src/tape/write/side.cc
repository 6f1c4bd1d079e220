// A side: the programs' tape sounds one after another, and its index.
#include <math.h>
#include <stdio.h>

#include <map>
#include <stdexcept>

#include "blocks.h"
#include "cli.h"
#include "sound.h"
#include "store.h"
#include "tape.h"

namespace tape {

namespace {

// Refusals built here carry status 2 for bad settings (rate, gap, name, no listing) and status 1
// for what the listings themselves make impossible (clashing names, a fault, a side too long).
Side refuse(int status, const std::string &why) { return refused<Side>(status, why); }

// A program's refusal, as the side's.
Side refuse_as(const Tape &t) {
  // Copies only the status and refusal of the program's Tape, so a side refused by one program
  // reads exactly as make_tape's refusal for that program would.
  Side s;
  s.status = t.status;
  s.refusal = t.refusal;
  return s;
}

std::string clock(uint64_t ticks) {
  // Ticks become seconds before formatting; for example 90 * TICKS_PER_SECOND ticks are passed on
  // as 90.0.
  return cli::minutes_seconds((double)ticks / (double)TICKS_PER_SECOND);
}

std::string seconds_text(double seconds) {
  char text[32];
  // %g drops needless zeros, so a gap of 2.5 reads "2.5" and one of 3.0 reads "3".
  snprintf(text, sizeof text, "%g", seconds);
  return text;
}

// Cast before multiplying so the product is worked in 64 bits, since TICKS_PER_SECOND alone is
// about 2.48e9.
const uint64_t WARN_TICKS = (uint64_t)SIDE_WARN * TICKS_PER_SECOND;
const uint64_t LONGEST_TICKS = (uint64_t)SIDE_LONGEST * TICKS_PER_SECOND;

// Two programs whose names on the tape come out the same, in words; "" when
// none do.
std::string same_names(const SideRequest &r) {
  // Maps each tape name to the index of the first program giving it; a failed emplace means a
  // duplicate, and found.first points at the earlier program, so the message names the earlier
  // listing first.
  std::map<std::string, size_t> seen;
  for (size_t k = 0; k < r.programs.size(); k++) {
    const SideProgram &p = r.programs[k];
    std::string name = name_on_tape(p.listing_name, p.name);
    auto found = seen.emplace(name, k);
    if (!found.second)
      return r.programs[found.first->second].listing_name + " and " + p.listing_name +
             " both give the name " + name + " on the tape; rename one of them";
  }
  return "";
}

}  // namespace

Side make_side(const SideRequest &r) {
  if (r.rate < RATE_MIN || r.rate > RATE_MAX)
    return refuse(2, rate_usage(std::to_string(r.rate)));
  // Written as a negated range test so that a NaN gap, which fails both comparisons, is refused
  // too.
  if (!(r.gap >= GAP_MIN && r.gap <= GAP_MAX))
    return refuse(2, gap_usage(seconds_text(r.gap)));
  if (r.programs.empty())
    return refuse(2, "--side takes one LISTING or more");
  // An empty name means the name comes from listing_name, so only names given explicitly are
  // checked here.
  for (const SideProgram &p : r.programs)
    if (!p.name.empty() && !valid_tape_name(p.name))
      return refuse(2, name_usage(p.name));
  std::string clash = same_names(r);
  if (!clash.empty())
    return refuse(1, clash);

  Side side;
  std::vector<Stored> stored;
  stored.reserve(r.programs.size());
  // Programs are stored in order, and the first fault or refusal from store ends the whole side,
  // so no sound is made for a partial side.
  for (const SideProgram &p : r.programs) {
    if (!p.fault.empty())
      return refuse(1, p.fault);
    Request one;
    one.listing = p.listing;
    one.listing_name = p.listing_name;
    one.cas_name = p.cas_name;
    one.name = p.name;
    one.autorun = r.autorun;
    one.rate = r.rate;
    stored.push_back(store(one));
    if (stored.back().tape.status != 0)
      return refuse_as(stored.back().tape);
  }

  TapeSound sound;
  // The gap in seconds is rounded to whole ticks; 2.5 s becomes llround(2.5 * TICKS_PER_SECOND).
  const uint64_t gap = (uint64_t)llround(r.gap * (double)TICKS_PER_SECOND);
  std::string index;
  for (size_t k = 0; k < stored.size(); k++) {
    // Silence goes only between programs; each program's own sound already begins and ends with 1
    // s of silence.
    if (k > 0)
      sound.add_silence(gap);
    uint64_t at = sound.add_program(header_block_for(stored[k], r.autorun),
                                    data_block(stored[k].program));
    // add_program returns the tick its sound starts at, which becomes the index entry's time,
    // followed by the stored name; entries are joined with ", ".
    index += (k > 0 ? ", " : "") + clock(at) + " " + stored[k].name;
  }
  const std::string length = clock(sound.ticks());
  // The length is checked before rendering, so a side that is too long never has its WAV built.
  if (sound.ticks() > LONGEST_TICKS)
    return refuse(1, r.wav_name + ": " + length + " of tape, more than a side takes (" +
                         clock(LONGEST_TICKS) + "); put the programs on two sides");
  try {
    side.wav = sound.wav(r.rate);
  } catch (const std::length_error &) {
    throw std::bad_alloc();
  }
  side.tapes.reserve(stored.size());
  // The tapes are moved out only after the WAV succeeded; stored is not read again.
  for (Stored &s : stored)
    side.tapes.push_back(std::move(s.tape));
  const size_t n = stored.size();
  side.summary = MESSAGE_PREFIX + r.wav_name + ": " + std::to_string(n) +
                 (n == 1 ? " program, " : " programs, ") + length + " of tape: " + index;
  // The warning does not stop the side: a tape over WARN_TICKS but within LONGEST_TICKS is still
  // written.
  if (sound.ticks() > WARN_TICKS)
    side.warnings.push_back(MESSAGE_PREFIX + std::string("warning: ") + r.wav_name + ": " + length +
                            " of tape, longer than a side of a C60 cassette (" +
                            clock(WARN_TICKS) + ")");
  return side;
}

}  // namespace tape
