// The fuzz target of --check: any bytes as a tape file, or, when the first
// byte is odd, the rest as the samples of a WAV file whose rate, sample
// format and channels the next bytes choose. The report names the file on
// every line; a program read whole is a well-formed stored program, and
// its listing has a line for each of its lines; the file is whole only
// when it holds programs and every one is.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "check.h"
#include "fuzz_check.h"
#include "readback.h"

namespace {

std::string u32(uint32_t v) {
  return std::string{(char)(v & 0xFF), (char)(v >> 8 & 0xFF), (char)(v >> 16 & 0xFF),
                     (char)(v >> 24)};
}

std::string u16(unsigned v) { return std::string{(char)(v & 0xFF), (char)(v >> 8 & 0xFF)}; }

// A WAV header before the samples: the rate, the format and the channels
// from three bytes.
std::string as_wav(const uint8_t *data, size_t size) {
  static const long RATES[] = {8000, 11025, 22050, 44100};
  static const unsigned BITS[] = {8, 16, 24, 32, 32};
  unsigned rate = (unsigned)RATES[data[0] % 4];
  unsigned format = data[1] % 5, channels = 1 + data[2] % 2;
  unsigned bits = BITS[format], align = channels * bits / 8;
  std::string samples(reinterpret_cast<const char *>(data + 3), size - 3);
  return "RIFF" + u32((uint32_t)(36 + samples.size())) + "WAVEfmt " + u32(16) +
         u16(format == 4 ? 3 : 1) + u16(channels) + u32(rate) + u32(rate * align) + u16(align) +
         u16(bits) + "data" + u32((uint32_t)samples.size()) + samples;
}

size_t count_lines(const std::string &text) {
  size_t n = 0;
  for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2)
    n++;
  return n;
}

bool has_line_end(const std::string &program) {
  return program.find('\r') != std::string::npos || program.find('\n') != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 4)
    return 0;
  const std::string name = "f.wav";
  std::string bytes = data[0] % 2 == 1 ? as_wav(data + 1, size - 1)
                                       : std::string(reinterpret_cast<const char *>(data + 1), size - 1);
  tape::FileCheck c = tape::check_file(name, bytes);
  CHECK(!c.lines.empty());
  for (const std::string &line : c.lines)
    CHECK(line.compare(0, name.size() + 2, name + ": ") == 0 &&
          line.find_first_of("\r\n") == std::string::npos);
  bool all_whole = !c.programs.empty();
  for (const tape::FoundProgram &p : c.programs) {
    all_whole = all_whole && p.whole;
    if (!p.whole)
      continue;
    tape::StoredCheck stored = tape::check_stored(p.program);
    CHECK(stored.ok);
    if (!has_line_end(p.program))
      CHECK(count_lines(tape::list_stored(p.program)) == stored.lines);
  }
  CHECK(c.whole == all_whole);
  return 0;
}
