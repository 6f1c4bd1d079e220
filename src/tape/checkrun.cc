#include "checkrun.h"

#include <new>

#include "check.h"
#include "console.h"
#include "readback.h"
#include "sys.h"

namespace tape {

namespace {

// Writes one program's listing as NAME.txt; false with a message when it
// cannot be. A file being checked is never overwritten, nor a file that
// holds anything else than this listing (on Windows TVCSOUND.txt is the
// listing tvcsound.txt itself, the one to compare with).
bool write_listing(const Options &o, const std::string &file, const FoundProgram &p,
                   std::vector<std::string> *written) {
  const std::string out = p.name + ".txt";
  for (const std::string &input : o.check_files)
    if (input == out || sys::same_file(input, out)) {
      say(out + " is a file being checked; the listing of " + p.name + " from " + file +
          " is not written");
      return false;
    }
  for (const std::string &w : *written)
    if (w == out) {
      say(out + " is written already; the listing of " + p.name + " from " + file +
          " is not written");
      return false;
    }
  const std::string text = list_stored(p.program);
  std::string existing;
  if (sys::read_file(out, &existing).ok && existing != text) {
    say(out + " holds something else; the listing of " + p.name + " from " + file +
        " is not written");
    return false;
  }
  if (!write_whole(out, text))
    return false;
  written->push_back(out);
  sys::write_out(file + ": " + p.name + ": listed in " + out + "\r\n");
  return true;
}

}  // namespace

int run_check(const Options &o) {
  int status = EXIT_DONE;
  std::vector<std::string> written;
  for (const std::string &file : o.check_files) {
    std::string bytes;
    sys::Status read = sys::read_file(file, &bytes);
    if (!read.ok) {
      say("cannot read " + file + ": " + read.why);
      status = EXIT_FAILED;
      continue;
    }
    FileCheck c;
    try {
      c = check_file(file, bytes);
    } catch (const std::bad_alloc &) {
      say("not enough memory to check " + file);
      status = EXIT_FAILED;
      continue;
    }
    std::string report;
    for (const std::string &line : c.lines)
      report += line + "\r\n";
    if (!sys::write_out(report))
      return EXIT_FAILED;
    if (!c.whole)
      status = EXIT_FAILED;
    if (!o.listing_out)
      continue;
    for (const FoundProgram &p : c.programs)
      if (p.whole && !p.name.empty() && !write_listing(o, file, p, &written))
        status = EXIT_FAILED;
  }
  return status;
}

}  // namespace tape
