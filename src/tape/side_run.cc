#include "side_run.h"

#include "console.h"
#include "sys.h"
#include "tape.h"

namespace tape {

namespace {

// Why the side's files cannot be the ones named, or "": a tape file or the
// side's WAV that would be written over a listing, or one file named for
// two outputs.
std::string name_clash(const Options &o, const std::vector<std::string> &cas) {
  for (size_t k = 0; k < o.listings.size(); k++) {
    const std::string &listing = o.listings[k];
    if (sys::same_file(listing, o.side))
      return o.side + " is the listing itself; name another WAV file";
    if (cas[k] == o.side || sys::same_file(cas[k], o.side))
      return o.side + " is named for both a tape file and the tape sound";
    for (const std::string &other : o.listings)
      if (sys::same_file(other, cas[k]))
        return cas[k] + ", " + listing + "'s tape file, is the listing " + other;
  }
  return "";
}

}  // namespace

int run_side(const Options &o) {
  SideRequest request;
  request.wav_name = o.side;
  request.autorun = o.autorun;
  request.rate = o.rate;
  request.gap = o.gap;
  std::vector<std::string> cas;
  cas.reserve(o.listings.size());
  for (const std::string &listing : o.listings)
    cas.push_back(cas_name_for(listing));
  std::string clash = name_clash(o, cas);
  if (!clash.empty())
    return fail(clash);

  // A listing that cannot be read refuses the side at its turn, unless one
  // before it is refused first.
  request.programs.resize(o.listings.size());
  for (size_t k = 0; k < o.listings.size(); k++) {
    SideProgram &p = request.programs[k];
    p.listing_name = o.listings[k];
    p.cas_name = cas[k];
    sys::Status read = sys::read_file(p.listing_name, &p.listing);
    if (!read.ok)
      p.fault = "cannot read " + p.listing_name + ": " + read.why;
  }

  Side side;
  int refused = make_or_say(make_side, request, &side);
  if (refused >= 0)
    return refused;
  // The larger file first: when it cannot be written, nothing is.
  if (!write_whole(o.side, side.wav))
    return EXIT_FAILED;
  for (size_t k = 0; k < side.tapes.size(); k++)
    if (!write_whole(cas[k], side.tapes[k].cas))
      return EXIT_FAILED;
  for (const Tape &t : side.tapes)
    print_made(t.summary, t.warnings, o.quiet);
  print_made(side.summary, side.warnings, o.quiet);
  return EXIT_DONE;
}

}  // namespace tape
