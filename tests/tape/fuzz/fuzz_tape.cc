// The fuzz target: any bytes as a listing. A refusal says why; a program
// made of it is well formed line by line, its tokens are the machine's
// codes, and the tape file and data block carry it whole.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "blocks.h"
#include "cas.h"
#include "fuzz_check.h"
#include "listing.h"
#include "program.h"

namespace {

bool stored_byte(unsigned char c) {
  if (c >= 0x20 && c <= 0x7E)
    return true;  // typed
  return c >= 0x95 && c <= 0xFE && c != 0xA9 && c != 0xAA && c != 0xCA && c != 0xCB;
}

// The program line by line against the lines it was made of.
void check_program(const std::vector<tape::Line> &lines, const std::string &p) {
  size_t at = 0;
  unsigned previous = 0;
  for (const tape::Line &line : lines) {
    CHECK(line.number > previous && line.number <= 9999);
    previous = line.number;
    CHECK(at + 4 <= p.size());
    size_t length = (unsigned char)p[at];
    CHECK(length >= 4 && at + length <= p.size());
    CHECK((unsigned)((unsigned char)p[at + 1] | (unsigned char)p[at + 2] << 8) == line.number);
    CHECK((unsigned char)p[at + length - 1] == 0xFF);
    for (size_t i = at + 3; i + 1 < at + length; i++)
      CHECK(stored_byte((unsigned char)p[i]));
    // Tokens only shorten: every character is stored in at most one byte.
    CHECK(length - 4 <= line.text.size());
    at += length;
  }
  CHECK(at + 1 == p.size() && p[at] == '\0');
}

// The data block's sectors put back together.
void check_tape(const std::string &p) {
  std::string cas = tape::cas_file(p, true);
  CHECK(cas.size() == p.size() + 144 && cas.compare(144, std::string::npos, p) == 0);
  std::string b = tape::data_block(p);
  size_t sectors = (unsigned char)b[5], at = 6;
  CHECK(sectors == (p.size() + 255) / 256);
  std::string back;
  for (size_t k = 1; k <= sectors; k++) {
    CHECK((unsigned char)b[at] == k);
    size_t size = (unsigned char)b[at + 1] == 0 ? 256 : (unsigned char)b[at + 1];
    back.append(b, at + 2, size);
    CHECK((unsigned char)b[at + 2 + size] == (k == sectors ? 0xFF : 0));
    at += size + 5;
  }
  CHECK(at == b.size() && back == p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  tape::ReadResult read = tape::read_listing(text);
  if (!read.ok) {
    CHECK(!read.fault.what.empty());
    return 0;
  }
  CHECK(!read.lines.empty());
  for (const tape::Line &line : read.lines)
    for (char c : line.text)
      CHECK(c >= 0x20 && c <= 0x7E);
  tape::ProgramResult program = tape::make_program(read.lines);
  if (!program.ok) {
    CHECK(!program.fault.what.empty());
    return 0;
  }
  check_program(read.lines, program.bytes);
  if (program.bytes.size() <= tape::PROGRAM_MAX)
    check_tape(program.bytes);
  return 0;
}
