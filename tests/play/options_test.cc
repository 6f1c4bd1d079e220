// The command line and the default WAV name.
#include <gtest/gtest.h>

#include "options.h"

namespace {

// With no arguments every field takes its default, and the 20 ms unit is held as the exact
// fraction 20/1 rather than as a floating value.
TEST(Options, Defaults) {
  play::ParsedOptions p = play::parse_options({});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.listing, "tvcsound.txt");
  EXPECT_EQ(p.options.wav, "tvcsound.wav");
  EXPECT_EQ(p.options.unit.num, 20u);
  EXPECT_EQ(p.options.unit.den, 1u);
  EXPECT_EQ(p.options.rate, 44100);
  EXPECT_FALSE(p.options.quiet);
}

// Short options can be bundled with an attached value, so "-qu12.5" sets quiet and a unit of 25/2
// ms. Long options take "=value", and the first two free arguments fill LISTING and then WAV.
TEST(Options, Forms) {
  play::ParsedOptions p = play::parse_options({"-qu12.5", "--rate=8000", "in.lst", "out.wav"});
  ASSERT_EQ(p.error, "");
  EXPECT_TRUE(p.options.quiet);
  EXPECT_EQ(p.options.unit.num, 25u);
  EXPECT_EQ(p.options.unit.den, 2u);
  EXPECT_EQ(p.options.rate, 8000);
  EXPECT_EQ(p.options.listing, "in.lst");
  EXPECT_EQ(p.options.wav, "out.wav");
  // After "--" an argument with a leading dash is taken as a file name. With only a listing given,
  // the WAV name is derived from it.
  p = play::parse_options({"--", "-name.txt"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.wav, "-name.wav");
}

// Each case carries the exact error text, so rewording any message in parse_options fails here.
TEST(Options, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    const char *error;
  } cases[] = {
      {{"-x"}, "unknown option -x"},
      {{"--unit"}, "option --unit needs a value"},
      {{"-u", "0.5"}, "--unit takes milliseconds from 1 to 1000, not \"0.5\""},
      {{"-u", "1000.01"}, "--unit takes milliseconds from 1 to 1000, not \"1000.01\""},
      {{"-u", "2e1"}, "--unit takes milliseconds from 1 to 1000, not \"2e1\""},
      {{"-r", "7999"}, "--rate takes 8000 to 192000 samples a second, not \"7999\""},
      {{"-r", "44100.0"}, "--rate takes 8000 to 192000 samples a second, not \"44100.0\""},
      {{"a", "b", "c"}, "too many arguments: LISTING and WAV at most"},
      {{""}, "an empty file name"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(play::parse_options(c.args).error, c.error);
}

// Only an extension after the last slash or backslash is replaced. A dot that begins the final
// name is not treated as an extension, and a bare trailing dot is replaced like any other.
TEST(Options, WavName) {
  const char *cases[][2] = {
      {"tvcsound.txt", "tvcsound.wav"}, {"song", "song.wav"},
      {"a.b/song", "a.b/song.wav"},     {"a.b\\song", "a.b\\song.wav"},
      {"dir/x.y.txt", "dir/x.y.wav"},   {".hidden", ".hidden.wav"},
      {"dir/.hidden", "dir/.hidden.wav"}, {"song.", "song.wav"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(play::wav_name(c[0]), c[1]) << c[0];
}

}  // namespace
