#include "run.h"

#include <new>
#include <stdexcept>

#include "answer.h"
#include "cli.h"
#include "listing.h"
#include "options.h"
#include "score.h"
#include "synth.h"
#include "sys.h"
#include "wav.h"

namespace play {

namespace {

const char PROGRAM[] = "midibas-play";

// One message line on standard error. When even that cannot be written
// there is nowhere left to tell; the exit status still says how it went.
void say(const std::string &line) { sys::write_err(MESSAGE_PREFIX + line + "\r\n"); }

int fail(const std::string &line) {
  say(line);
  return EXIT_FAILED;
}

}  // namespace

const char MESSAGE_PREFIX[] = "midibas-play: ";

std::string listing_fault(const std::string &listing, const ListingError &e) {
  if (e.line.empty())
    return listing + ": " + e.what;
  return listing + " line " + e.line + ": " + e.what;
}

std::string summary(const Score &score, long rate, const std::string &wav) {
  size_t notes = 0;
  for (const Note &n : score.notes)
    if (audible(n.pitch, rate))
      notes++;
  size_t pairs = score.notes.size(), rests = pairs - notes;
  double seconds = (double)score.samples / (double)rate;
  return std::to_string(pairs) + (pairs == 1 ? " pair, " : " pairs, ") + std::to_string(notes) +
         (notes == 1 ? " note, " : " notes, ") + std::to_string(rests) +
         (rests == 1 ? " rest, " : " rests, ") + cli::minutes_seconds(seconds) + " -> " + wav;
}

std::string cut_short_warning(const std::string &listing, const Tune &tune) {
  return "warning: " + listing + " is cut short (no -1 ends it): playing its complete " +
         "lines, up to line " + tune.last_line;
}

bool sound(const Score &score, long rate, std::string *file, std::string *why) {
  if (score.samples > wav::MAX_SAMPLES) {
    *why = "the tune lasts " + cli::minutes_seconds((double)score.samples / (double)rate) +
           ", more than a WAV file holds at this rate";
    return false;
  }
  const std::string no_room = "not enough memory for a WAV file of " +
                              std::to_string(wav::HEADER + 2 * score.samples) + " bytes";
  try {
    *file = wav::file(score.samples, rate);
  } catch (const std::bad_alloc &) {
    *why = no_room;
    return false;
  } catch (const std::length_error &) {
    *why = no_room;
    return false;
  }
  render(score, rate, reinterpret_cast<unsigned char *>(&(*file)[wav::HEADER]));
  return true;
}

int run(const std::vector<std::string> &args) {
  ParsedOptions parsed = parse_options(args);
  const Options &o = parsed.options;
  int answered = answer::early(PROGRAM, parsed.error, o, help_text);
  if (answered >= 0)
    return answered;

  std::string text;
  sys::Status read = sys::read_file(o.listing, &text);
  if (!read.ok)
    return fail("cannot read " + o.listing + ": " + read.why);
  ReadResult listing = read_listing(text);
  if (!listing.ok)
    return fail(listing_fault(o.listing, listing.error));
  if (sys::same_file(o.listing, o.wav))
    return fail(o.wav + " is the listing itself; name another WAV file");
  if (listing.tune.cut_short)
    say(cut_short_warning(o.listing, listing.tune));

  Score score = make_score(listing.tune.pairs, o.unit, o.rate);
  std::string file, why;
  if (!sound(score, o.rate, &file, &why))
    return fail(why);
  sys::Status written = sys::write_file_whole(o.wav, file);
  if (!written.ok)
    return fail("cannot write " + o.wav + ": " + written.why);
  if (!o.quiet)
    say(summary(score, o.rate, o.wav));
  return EXIT_DONE;
}

}  // namespace play
