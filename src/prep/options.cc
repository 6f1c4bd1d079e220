/*
 * Turns the program's arguments into a Command. parse_command has cli::parse separate options from
 * operands, then reads the options in order into Settings, using the helpers here to check times,
 * units and channel lists. A help or version option ends reading at once, and any bad value gives
 * USAGE_ERROR with a message. After the options come the window's order, the operand count, and
 * the output name, which defaults from the input when only one operand is given.
 */
#include "options.h"

#include "cli.h"

namespace prep {

bool parse_time(const std::string &text, double *seconds) {
  size_t colon = text.find(':');
  // Without a colon the text is plain seconds, from 0 to 1e9.
  if (colon == std::string::npos)
    return cli::parse_decimal(text, 0.0, 1e9, seconds);
  std::string m = text.substr(0, colon), s = text.substr(colon + 1);
  size_t point = s.find('.');
  size_t whole = point == std::string::npos ? s.size() : point;
  long minutes;
  double secs;
  // Signs are refused on both sides whatever the number parsers accept, and the seconds need
  // exactly two digits before any point: 1:05.5 gives 65.5 s, while 1:5 fails.
  if (m.empty() || m[0] == '+' || m[0] == '-' || s.empty() || s[0] == '+' || s[0] == '-' ||
      whole != 2 || !cli::parse_int(m, 0, 999999, &minutes) ||
      !cli::parse_decimal(s, 0.0, 59.999999999, &secs))
    return false;
  *seconds = (double)minutes * 60.0 + secs;
  return true;
}

bool parse_unit(const std::string &text, Unit *unit) {
  double v;
  // The range check comes first; the text is then read again digit by digit so the unit is kept as
  // an exact decimal rather than a double.
  if (text.empty() || text[0] == '+' || text[0] == '-' || !cli::parse_decimal(text, 1.0, 1000.0, &v))
    return false;
  Unit u{0, 0};
  bool after_point = false;
  for (char c : text) {
    if (c == '.') {
      after_point = true;
      continue;
    }
    // For "12.50" the loop makes mantissa 1250 with 2 decimals, and the trim below leaves 125 with
    // 1, that is 12.5 ms.
    u.mantissa = u.mantissa * 10 + (c - '0');
    u.decimals += after_point;
  }
  // Trailing zeros after the point say nothing.
  while (u.decimals > 0 && u.mantissa % 10 == 0) {
    u.mantissa /= 10;
    u.decimals--;
  }
  *unit = u;
  return true;
}

bool parse_channels(const std::string &text, std::vector<int> *channels, std::string *why) {
  const std::string option = "--channel";
  auto one = [](const std::string &item, long *c) {
    return !item.empty() && item[0] != '+' && item[0] != '-' && cli::parse_int(item, 1, 16, c);
  };
  long c;
  if (text.find(',') == std::string::npos) {
    if (!one(text, &c)) {
      *why = option + " takes a channel from 1 to 16, or auto: " + text;
      return false;
    }
    *channels = {(int)c};
    return true;
  }
  // A list: each item a channel, each once.
  bool seen[17] = {};
  size_t at = 0;
  for (;;) {
    size_t comma = text.find(',', at);
    std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    // An empty item comes from a leading, trailing or doubled comma, such as "4," or "4,,8".
    if (item.empty()) {
      *why = option + " " + text + ": an empty item; give channels from 1 to 16 separated by commas";
      return false;
    }
    if (!one(item, &c)) {
      *why = option + " " + text + ": " + item + " is not a channel from 1 to 16";
      return false;
    }
    // seen is indexed by channel number, 1 to 16, so index 0 is never used.
    if (seen[c]) {
      *why = option + " " + text + ": channel " + item + " is given twice";
      return false;
    }
    seen[c] = true;
    if (comma == std::string::npos)
      break;
    at = comma + 1;
  }
  // The result is rebuilt from seen, so channels come out ascending whatever order they were given
  // in: "8,4" gives {4,8}.
  channels->clear();
  for (int ch = 1; ch <= 16; ch++)
    if (seen[ch])
      channels->push_back(ch);
  return true;
}

std::string channel_words(const std::vector<int> &channels) {
  // The singular is used only for exactly one channel.
  std::string s = channels.size() == 1 ? "channel " : "channels ";
  for (size_t i = 0; i < channels.size(); i++)
    s += (i ? "," : "") + std::to_string(channels[i]);
  return s;
}

std::string default_output(const std::string &input) {
  // Either slash ends the folder part, so both kinds of paths lose it: "songs/tune.mid" gives
  // "tune.tvc.mid".
  size_t slash = input.find_last_of("/\\");
  std::string base = slash == std::string::npos ? input : input.substr(slash + 1);
  size_t dot = base.rfind('.');
  // A dot at position 0 is not taken as an extension, so ".mid" becomes ".mid.tvc.mid".
  if (dot != std::string::npos && dot > 0)
    base.erase(dot);
  return base + ".tvc.mid";
}

Command parse_command(const std::vector<std::string> &args) {
  static const std::vector<cli::OptionDef> defs = {
      {'l', "list", false},     {'c', "channel", true}, {'t', "transpose", true},
      {'\0', "no-fold", false}, {'u', "unit", true},    {'s', "speed", true},
      {'\0', "from", true},     {'\0', "to", true},     {'q', "quiet", false},
      {'h', "help", false},     {'V', "version", false},
  };
  Command c;
  // Returns a copy of c marked as a usage error, so each check can end parse_command in one
  // statement.
  auto fail = [&](const std::string &why) {
    c.what = Command::USAGE_ERROR;
    c.error = why;
    return c;
  };
  cli::Parsed p = cli::parse(args, defs);
  if (!p.error.empty())
    return fail(p.error);
  Settings &s = c.settings;
  bool list = false, have_from = false, have_to = false;
  for (const cli::Option &o : p.options) {
    const std::string &n = o.name, &v = o.value;
    long i;
    if (n == "help" || n == "version") {
      // Help or version wins over everything else, including options after it and missing or extra
      // operands.
      c.what = n == "help" ? Command::HELP : Command::VERSION;
      return c;
    } else if (n == "list") {
      list = true;
    } else if (n == "channel") {
      std::string why;
      // An empty channel list is what Settings takes as auto; each later --channel replaces an
      // earlier one.
      if (v == "auto")
        s.channels.clear();
      else if (!parse_channels(v, &s.channels, &why))
        return fail(why);
    } else if (n == "transpose") {
      if (v == "auto") {
        // The last --transpose given decides: a number turns auto off, and auto leaves the number
        // in place but unused.
        s.auto_transpose = true;
      } else if (cli::parse_int(v, -127, 127, &i)) {
        s.auto_transpose = false;
        s.transpose = (int)i;
      } else {
        return fail("--transpose takes semitones from -127 to 127, or auto: " + v);
      }
    } else if (n == "no-fold") {
      s.fold = false;
    } else if (n == "unit") {
      if (!parse_unit(v, &s.unit))
        return fail("--unit takes milliseconds from 1 to 1000: " + v);
    } else if (n == "speed") {
      if (v.empty() || v[0] == '+' || v[0] == '-' || !cli::parse_decimal(v, 10.0, 1000.0, &s.speed))
        return fail("--speed takes a percentage from 10 to 1000: " + v);
    } else if (n == "from" || n == "to") {
      double t;
      if (!parse_time(v, &t))
        return fail("--" + n + " takes a time as seconds, m:ss or m:ss.fff: " + v);
      (n == "from" ? s.window.from : s.window.to) = t;
      (n == "from" ? have_from : have_to) = true;
    } else if (n == "quiet") {
      s.quiet = true;
    }
  }
  // This is checked only when both are given, because the defaults 0 and 1e300 are already in
  // order.
  if (have_from && have_to && s.window.to <= s.window.from)
    return fail("--to must come after --from");
  if (p.operands.empty())
    return fail("no input file given");
  // With --list only the input is taken; otherwise an optional output may follow it.
  if (p.operands.size() > (list ? 1u : 2u))
    return fail("too many operands: " + p.operands[list ? 1 : 2]);
  if (p.operands[0].empty())
    return fail("the input file name is empty");
  c.input = p.operands[0];
  if (list) {
    c.what = Command::LIST;
    return c;
  }
  c.output = p.operands.size() > 1 ? p.operands[1] : default_output(c.input);
  if (c.output.empty())
    return fail("the output file name is empty");
  return c;
}

}  // namespace prep
