/*
 * Runs the tape tool from its arguments. Early answers from the option parse come first, then the
 * check and side modes. Otherwise the listing is read, the output names are checked for clashes,
 * make_tape builds the tape, and the WAV and CAS files are written before the summary is printed.
 */
#include "run.h"

#include "answer.h"
#include "checkrun.h"
#include "console.h"
#include "options.h"
#include "side_run.h"
#include "sys.h"
#include "tape.h"

namespace tape {

namespace {

const char PROGRAM[] = "midibas-tape";

// Why the outputs cannot be the files named, or "".
std::string name_clash(const Options &o) {
  if (sys::same_file(o.listing, o.cas))
    return o.cas + " is the listing itself; name another CAS file";
  if (o.wav.empty())
    return "";
  if (sys::same_file(o.listing, o.wav))
    return o.wav + " is the listing itself; name another WAV file";
  if (o.wav == o.cas || sys::same_file(o.wav, o.cas))
    return o.wav + " is named for both the tape file and the tape sound";
  return "";
}

}  // namespace

int run(const std::vector<std::string> &args) {
  ParsedOptions parsed = parse_options(args);
  const Options &o = parsed.options;
  // A non-negative answer ends the run with that exit code.
  int answered = answer::early(PROGRAM, parsed.error, o, help_text);
  if (answered >= 0)
    return answered;
  if (o.check)
    return run_check(o);
  if (!o.side.empty())
    return run_side(o);

  Request request;
  // The listing is read before the names are compared, so an unreadable listing is reported ahead
  // of any clash.
  sys::Status read = sys::read_file(o.listing, &request.listing);
  if (!read.ok)
    return fail("cannot read " + o.listing + ": " + read.why);
  std::string clash = name_clash(o);
  if (!clash.empty())
    return fail(clash);
  request.listing_name = o.listing;
  request.cas_name = o.cas;
  request.wav_name = o.wav;
  request.name = o.name;
  request.autorun = o.autorun;
  request.rate = o.rate;

  Tape tape;
  // As with answer::early, a non-negative result is the exit code of a refusal.
  int refused = make_or_say(make_tape, request, &tape);
  if (refused >= 0)
    return refused;
  // The larger file first: when it cannot be written, nothing is.
  if (!o.wav.empty() && !write_whole(o.wav, tape.wav))
    return EXIT_FAILED;
  // The CAS file is written only once the WAV, when one was asked for, has been written.
  if (!write_whole(o.cas, tape.cas))
    return EXIT_FAILED;
  // The summary and warnings are printed only after both files are written.
  print_made(tape.summary, tape.warnings, o.quiet);
  return EXIT_DONE;
}

}  // namespace tape
