// The companion programs' option parser and number syntax.
#include <gtest/gtest.h>

#include "cli.h"

namespace {

// The option table every case parses against: -l, -q and --no-fold take no value, -c/--channel
// takes one, and the '\0' short name gives --no-fold only its long form.
const std::vector<cli::OptionDef> DEFS = {
    {'l', "list", false}, {'c', "channel", true}, {'q', "quiet", false}, {'\0', "no-fold", false}};

// Renders a parse result as one string, so each case is a single comparison. An error replaces
// everything else. Options appear in the order parsed, bracketed, with "=value" only for a
// non-empty value, so "--channel=" shows as "[channel]". Each operand follows after a space, so a
// result with operands only starts with a space.
std::string flat(const cli::Parsed &p) {
  if (!p.error.empty())
    return "error: " + p.error;
  std::string s;
  for (const cli::Option &o : p.options)
    s += "[" + o.name + (o.value.empty() ? "" : "=" + o.value) + "]";
  for (const std::string &a : p.operands)
    s += " " + a;
  return s;
}

TEST(Cli, OptionForms) {
  const struct {
    std::vector<std::string> args;
    const char *parsed;
  } cases[] = {
      {{"in.mid"}, " in.mid"},
      {{"-c", "3", "in.mid", "out.mid"}, "[channel=3] in.mid out.mid"},
      {{"-c3", "in.mid"}, "[channel=3] in.mid"},
      {{"--channel", "auto", "in.mid"}, "[channel=auto] in.mid"},
      {{"--channel=12", "in.mid"}, "[channel=12] in.mid"},
      {{"-qlc", "4", "x"}, "[quiet][list][channel=4] x"},
      {{"in.mid", "--no-fold"}, "[no-fold] in.mid"},
      {{"--", "-c", "--list"}, " -c --list"},
      {{"-", "-q"}, "[quiet] -"},
      {{"--channel="}, "[channel]"},
      {{"-x"}, "error: unknown option -x"},
      {{"--colour"}, "error: unknown option --colour"},
      {{"-c"}, "error: option -c needs a value"},
      {{"in.mid", "--channel"}, "error: option --channel needs a value"},
      {{"--quiet=yes"}, "error: option --quiet takes no value"},
  };
  // The failure message names the case by its first argument.
  for (const auto &c : cases)
    EXPECT_EQ(flat(cli::parse(c.args, DEFS)), c.parsed) << c.args[0];
}

TEST(Cli, Numbers) {
  // n starts at 99 so that each accepted parse is seen to store its value.
  long n = 99;
  EXPECT_TRUE(cli::parse_int("16", 1, 16, &n));
  EXPECT_EQ(n, 16);
  EXPECT_TRUE(cli::parse_int("-127", -127, 127, &n));
  EXPECT_EQ(n, -127);
  EXPECT_TRUE(cli::parse_int("+5", -127, 127, &n));
  EXPECT_EQ(n, 5);
  // Against the range 1 to 16: empty input and a bare sign, values out of range on either side,
  // fractions, surrounding spaces, hex and a number too long for long are all refused.
  for (const char *bad : {"", "-", "17", "0", "1.5", " 3", "3 ", "0x10", "99999999999999"})
    EXPECT_FALSE(cli::parse_int(bad, 1, 16, &n)) << bad;

  double d = 0;
  const struct {
    const char *text;
    double value;
  } good[] = {{"20", 20}, {"1", 1}, {"1000", 1000}, {"12.5", 12.5}, {".5", 0.5},
              {"16.6667", 16.6667}, {"0.1", 0.1}, {"999.999999999", 999.999999999}};
  for (const auto &g : good) {
    EXPECT_TRUE(cli::parse_decimal(g.text, 0, 1000, &d)) << g.text;
    EXPECT_EQ(d, g.value) << g.text;  // correctly rounded, like the compiler's own
  }
  // Refused: no digits, a trailing point, an exponent, a comma, letters, above the maximum 1000, a
  // sign, two points and a leading space.
  for (const char *bad : {"", ".", "5.", "1e3", "1,5", "abc", "1000.1", "-1", "2..5", " 1"})
    EXPECT_FALSE(cli::parse_decimal(bad, 0, 1000, &d)) << bad;
}

// Rounds to whole seconds (59.5 gives 1:00, 9.4 gives 0:09), and a negative time shows as 0:00.
TEST(Cli, MinutesSeconds) {
  EXPECT_EQ(cli::minutes_seconds(0), "0:00");
  EXPECT_EQ(cli::minutes_seconds(9.4), "0:09");
  EXPECT_EQ(cli::minutes_seconds(59.5), "1:00");
  EXPECT_EQ(cli::minutes_seconds(754), "12:34");
  EXPECT_EQ(cli::minutes_seconds(-3), "0:00");
}

}  // namespace
