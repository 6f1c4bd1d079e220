/*
 * Turns one Request into a Tape. store runs the checks in a fixed order: the name and the rate
 * first, giving status 2, then the listing and the stored program, giving status 1. It stops at
 * the first failure, so a refused Tape holds only its status and its refusal line. On success it
 * fills the CAS bytes, the summary and any memory warning. make_tape then builds the WAV only when
 * nothing was refused and a WAV name was given, and adds the sound's length and name to the
 * summary.
 */
#include "tape.h"

#include <stdexcept>

#include "blocks.h"
#include "cas.h"
#include "cli.h"
#include "listing.h"
#include "memory.h"
#include "options.h"
#include "program.h"
#include "sound.h"
#include "store.h"

namespace tape {

namespace {

const char PREFIX[] = "midibas-tape: ";
const size_t LONGEST_NAME = 10;

// Callers pass raised characters, so this single upper-case test also accepts a-z.
bool name_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Only a-z change; every other byte, including non-ASCII, passes through unchanged.
char raised(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c; }

// The other fields keep their defaults, so a refused Tape has no cas, wav, summary or warnings.
Tape refuse(int status, const std::string &why) {
  Tape t;
  t.status = status;
  t.refusal = PREFIX + why;
  return t;
}

// Gives, for 1 line and 40 bytes, "midibas-tape: 1 line, 40 bytes of program, " followed by
// memory::fit_words' words on those 40 bytes, " -> " and the CAS name.
std::string summary(const Request &r, size_t lines, size_t bytes) {
  return PREFIX + std::to_string(lines) + (lines == 1 ? " line, " : " lines, ") +
         std::to_string(bytes) + " bytes of program, " + memory::fit_words(bytes) + " -> " +
         r.cas_name;
}

// The tape sound's WAV file for a stored program, and the summary's words
// on it.
std::string tape_sound(const Request &r, const Stored &stored, std::string *words) {
  // The header block takes the stored name and a program header built from the program's size; the
  // data block takes the same stored bytes.
  TapeSound sound(header_block_for(stored, r.autorun), data_block(stored.program));
  *words = ", " + cli::minutes_seconds((double)sound.ticks() / (double)TICKS_PER_SECOND) +
           " of tape -> " + r.wav_name;
  // A std::length_error from building the WAV is rethrown as std::bad_alloc, so make_tape throws
  // nothing else.
  try {
    return sound.wav(r.rate);
  } catch (const std::length_error &) {
    throw std::bad_alloc();
  }
}

}  // namespace

std::string cas_name_for(const std::string &listing_name) {
  return cli::with_extension(listing_name, ".cas");
}

// Only characters that are kept count toward the 10. For example, "tunes/my waltz.txt" gives
// "MYWALTZ", and a base name with no letters or digits gives "TUNE".
std::string tape_name_for(const std::string &listing_name) {
  cli::NameParts parts = cli::name_parts(listing_name);
  size_t end = parts.dot == std::string::npos ? listing_name.size() : parts.dot;
  std::string name;
  for (size_t i = parts.base; i < end && name.size() < LONGEST_NAME; i++)
    if (name_char(raised(listing_name[i])))
      name += raised(listing_name[i]);
  return name.empty() ? "TUNE" : name;
}

// Each character is raised before the test, so "waltz" is valid, while "my waltz" (it has a blank)
// and an 11-character name are not.
bool valid_tape_name(const std::string &name) {
  if (name.empty() || name.size() > LONGEST_NAME)
    return false;
  for (char c : name)
    if (!name_char(raised(c)))
      return false;
  return true;
}

Stored store(const Request &r) {
  Stored s;
  // The usage checks come before the listing is read, so a bad name or rate is reported even when
  // the listing is also bad.
  if (!r.name.empty() && !valid_tape_name(r.name)) {
    s.tape = refuse(2, name_usage(r.name));
    return s;
  }
  if (r.rate < RATE_MIN || r.rate > RATE_MAX) {
    s.tape = refuse(2, rate_usage(std::to_string(r.rate)));
    return s;
  }
  ReadResult listing = read_listing(r.listing);
  if (!listing.ok) {
    s.tape = refuse(1, fault_text(r.listing_name, listing.fault));
    return s;
  }
  ProgramResult program = make_program(listing.lines);
  if (!program.ok) {
    s.tape = refuse(1, fault_text(r.listing_name, program.fault));
    return s;
  }
  const std::string &bytes = program.bytes;
  // The size includes the program's closing 00 byte, and this limit keeps data_block's one-byte
  // sector count in range.
  if (bytes.size() > PROGRAM_MAX) {
    s.tape = refuse(1, r.listing_name + ": the program is " + std::to_string(bytes.size()) +
                           " bytes as stored, more than a tape carries (" +
                           std::to_string((size_t)PROGRAM_MAX) +
                           "); midibas-prep --to picks a part");
    return s;
  }
  s.tape.cas = cas_file(bytes, r.autorun);
  s.tape.summary = summary(r, listing.lines.size(), bytes.size());
  std::string warning = memory::too_long_warning(bytes.size());
  if (!warning.empty())
    s.tape.warnings.push_back(PREFIX + std::string("warning: ") + warning);
  // s.name and s.program are set only on this path; every refusal returns them empty.
  s.name = name_on_tape(r.listing_name, r.name);
  s.program = std::move(program.bytes);
  return s;
}

std::string name_on_tape(const std::string &listing_name, const std::string &name) {
  std::string s = name.empty() ? tape_name_for(listing_name) : name;
  for (char &c : s)
    c = raised(c);
  return s;
}

std::string header_block_for(const Stored &stored, bool autorun) {
  return header_block(stored.name, program_header(stored.program.size(), autorun));
}

// The tape is moved out of the Stored result, and the rest of that result is dropped.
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
