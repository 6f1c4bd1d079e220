// The check of a tape file (.cas).
#include "check.h"

#include "cas.h"
#include "words.h"
#include "readback.h"
#include "request.h"

namespace tape {

using words::get16;
using words::hex_byte;
using words::plural;

FileCheck check_tape_file(const std::string &file, const std::string &s) {
  FileCheck r;
  FoundProgram found;
  found.name = tape_name_for(file);
  const std::string label = file + ": " + found.name;
  std::vector<std::string> faults;
  // The program starts after both headers; a file too short to hold them is refused outright,
  // while later mismatches are only gathered as faults.
  size_t start = CAS_PREFIX + PROGRAM_HEADER;
  if (s.size() < start) {
    r.lines.push_back(file + ": cut short: " + plural(s.size(), "byte", "bytes") +
                      ", less than the " + std::to_string(start) + " of a tape file's headers");
    return r;
  }
  if ((unsigned char)s[0] != 0x11) {
    r.lines.push_back(file + ": not a tape file: it starts with " + hex_byte((unsigned char)s[0]) +
                      ", not 0x11");
    return r;
  }
  if ((unsigned char)s[CAS_PREFIX + 1] != 0x01) {
    r.lines.push_back(file + ": not a program: byte 129 is " +
                      hex_byte((unsigned char)s[CAS_PREFIX + 1]) + ", not 0x01");
    return r;
  }
  // The first bytes give the size as 128-byte units plus a remainder byte: 3 units and 10 make 394
  // bytes.
  size_t claimed = (size_t)get16(s, 2) * 128 + (unsigned char)s[4];
  if (claimed != s.size())
    faults.push_back("the file is " + plural(s.size(), "byte", "bytes") +
                     ", its first bytes give " + std::to_string(claimed));
  size_t length = get16(s, CAS_PREFIX + 2);
  bool autorun = (unsigned char)s[CAS_PREFIX + 4] == 0xFF;
  // The program header's length must account for every byte after the headers.
  if (start + length != s.size())
    faults.push_back("its program header gives " + plural(length, "byte", "bytes") +
                     " of program, the file holds " + std::to_string(s.size() - start));
  // The program is whatever follows the headers, even when the lengths disagree; it is handed on
  // only when every check has passed.
  found.program = s.substr(start);
  StoredCheck stored = check_stored(found.program, start);
  if (!stored.ok)
    faults.push_back(stored.fault);
  // No faults means whole; each fault gets its own line after the summary.
  found.whole = faults.empty();
  std::string words = label + ", " + plural(length, "byte", "bytes");
  if (stored.lines > 0)
    words += ", " + plural(stored.lines, "line", "lines") + " (" + std::to_string(stored.first) +
             " to " + std::to_string(stored.last) + ")";
  if (autorun)
    words += ", starts by itself";
  r.lines.push_back(words + (found.whole ? ": whole" : ": FAILED"));
  for (const std::string &f : faults)
    r.lines.push_back(label + ": " + f);
  if (!found.whole)
    found.program.clear();
  r.whole = found.whole;
  r.programs.push_back(found);
  return r;
}

}  // namespace tape
