/*
 * Turns one Request into a Stored by checking the name and rate, reading the listing, making the
 * stored program and refusing it when it exceeds PROGRAM_MAX; otherwise it fills the tape file,
 * summary, warnings, tape name and program bytes. Both make_tape and make_side call store and then
 * header_block_for, which builds the header block from the stored name and program size. Each
 * check returns at its first failure with only the refusal set.
 */
#include "store.h"

#include "blocks.h"
#include "cas.h"
#include "listing.h"
#include "memory.h"
#include "program.h"

namespace tape {

namespace {

Tape refuse(int status, const std::string &why) { return refused<Tape>(status, why); }

std::string summary(const Request &r, size_t lines, size_t bytes) {
  // For example, 12 lines and 512 bytes give the prefix, "12 lines, 512 bytes of program, ", the
  // memory words, " -> " and cas_name.
  return MESSAGE_PREFIX + std::to_string(lines) + (lines == 1 ? " line, " : " lines, ") +
         std::to_string(bytes) + " bytes of program, " + memory::fit_words(bytes) + " -> " +
         r.cas_name;
}

}  // namespace

Stored store(const Request &r) {
  Stored s;
  if (!r.name.empty() && !valid_tape_name(r.name)) {
    s.tape = refuse(2, name_usage(r.name));
    return s;
  }
  if (r.rate < RATE_MIN || r.rate > RATE_MAX) {
    s.tape = refuse(2, rate_usage(std::to_string(r.rate)));
    return s;
  }
  // Faults in reading or converting the listing are refused with status 1 and worded by fault_text
  // with the listing's name.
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
    s.tape.warnings.push_back(MESSAGE_PREFIX + std::string("warning: ") + warning);
  s.name = name_on_tape(r.listing_name, r.name);
  // bytes refers into program.bytes, so the move must come after bytes' last use, or the size
  // checks and cas_file would see an emptied string.
  s.program = std::move(program.bytes);
  return s;
}

std::string header_block_for(const Stored &stored, bool autorun) {
  return header_block(stored.name, program_header(stored.program.size(), autorun));
}

}  // namespace tape
