// midibas over memory (the web page's way to run it) against the built
// program: the same console output, exit status and listing, byte for
// byte, for each kind of run.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "harness.h"
#include "memrun.h"

namespace {

class MemRun : public harness::Sandbox {};

// A file in the narrow form: header, a track whose stream starts with the
// status byte after `lead` bytes, `pairs` notes and rests.
std::string narrow(size_t lead, int pairs) {
  std::string f("MThd\0\0\0\x06\0\0\0\x01\0\x7D" "MTrk\0\0\0\0", 22);
  f += std::string(lead, '\x01');
  f += '\x90';
  for (int i = 0; i < pairs; i++) {
    f += (char)(40 + i % 50);
    f += (char)(i % 3 == 0 ? 0 : 100);
    f += (char)(1 + i % 25);
  }
  return f + std::string("\xFF\x2F\x00", 3);
}

TEST_F(MemRun, SameAsTheProgram) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"overview.mid", harness::slurp(MIDIBAS_EXAMPLES "/overview.mid")},
      {"short.mid", narrow(0, 7)},
      {"long.mid", narrow(3, 21000)},     // past the 60001 bytes loaded
      {"none.mid", std::string(300, '\x01')},  // no status byte: no listing
      {"empty.mid", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.first);
    put(c.first, c.second);
    harness::Result r = run("midibas", {c.first}, {"\n"});
    MEMRUN m;
    MEMCONVERT(c.first.c_str(), (const uint8_t *)c.second.data(), (uint32_t)c.second.size(), &m);
    EXPECT_EQ(m.status, r.status);
    EXPECT_EQ(m.console, r.out);
    EXPECT_EQ(m.listing_made, exists("tvcsound.txt"));
    EXPECT_EQ(m.listing, get("tvcsound.txt"));
    remove(path("tvcsound.txt").c_str());
  }
}

}  // namespace
