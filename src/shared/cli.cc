/*
 * Parses companion command lines and their number values, and derives file names. parse walks the
 * arguments once, matching each against the OptionDef list by long or short name; parse_with_flags
 * adds the three common flags first and folds them into Flags. The number parsers check the whole
 * text by hand before converting.
 */
#include "cli.h"

#include <cmath>
#include <cstdlib>

namespace cli {

namespace {

const OptionDef *find_short(const std::vector<OptionDef> &defs, char c) {
  for (const OptionDef &s : defs)
    if (s.short_name != '\0' && s.short_name == c)
      return &s;
  return nullptr;
}

const OptionDef *find_long(const std::vector<OptionDef> &defs, const std::string &name) {
  for (const OptionDef &s : defs)
    if (name == s.long_name)
      return &s;
  return nullptr;
}

bool all_digits(const std::string &s, size_t from, size_t to) {
  // An empty range counts as no digits, so a lone sign, or an empty fraction as in "1.", is
  // refused by the callers.
  if (from >= to)
    return false;
  for (size_t i = from; i < to; i++)
    if (s[i] < '0' || s[i] > '9')
      return false;
  return true;
}

}  // namespace

NameParts name_parts(const std::string &path) {
  size_t slash = path.find_last_of("/\\");
  NameParts p{slash == std::string::npos ? 0 : slash + 1, path.rfind('.')};
  // A dot at or before the base start starts no extension: "dir/.tune" gives base 4, dot 4, and
  // "a.b/c" gives dot 1, base 4, so both get npos.
  if (p.dot != std::string::npos && p.dot <= p.base)
    p.dot = std::string::npos;
  return p;
}

std::string with_extension(const std::string &path, const char *extension) {
  // substr up to npos keeps the whole name, so "tune" becomes "tune.wav" and "tune.mid" becomes
  // "tune.wav".
  return path.substr(0, name_parts(path).dot) + extension;
}

std::string file_operands_error(const std::vector<std::string> &operands, const char *first,
                                const char *second) {
  if (operands.size() > 2)
    return std::string("too many arguments: ") + first + " and " + second + " at most";
  for (const std::string &operand : operands)
    if (operand.empty())
      return "an empty file name";
  return "";
}

std::string take_file_operands(const std::vector<std::string> &operands, const char *first,
                               const char *second,
                               std::string (*second_for)(const std::string &first_file),
                               std::string *first_file, std::string *second_file) {
  std::string error = file_operands_error(operands, first, second);
  if (!error.empty())
    return error;
  if (operands.size() >= 1)
    *first_file = operands[0];
  *second_file = operands.size() == 2 ? operands[1] : second_for(*first_file);
  return "";
}

Parsed parse_with_flags(const std::vector<std::string> &args, std::vector<OptionDef> defs,
                        Flags *flags) {
  // Appended after the caller's definitions, so the lookups, which return the first match, find a
  // caller's own -q, -h or -V first.
  defs.push_back({'q', "quiet", false});
  defs.push_back({'h', "help", false});
  defs.push_back({'V', "version", false});
  Parsed p = parse(args, defs);
  for (const Option &opt : p.options) {
    flags->quiet = flags->quiet || opt.name == "quiet";
    flags->help = flags->help || opt.name == "help";
    flags->version = flags->version || opt.name == "version";
  }
  return p;
}

Parsed parse(const std::vector<std::string> &args, const std::vector<OptionDef> &defs) {
  Parsed p;
  for (size_t i = 0; i < args.size(); i++) {
    const std::string &a = args[i];
    // Everything after "--" is an operand, even text that starts with a dash.
    if (a == "--") {
      p.operands.insert(p.operands.end(), args.begin() + (long)i + 1, args.end());
      break;
    }
    if (a.size() > 2 && a[0] == '-' && a[1] == '-') {
      size_t eq = a.find('=');
      // The name stops at the first '=': "--to=3" gives eq 4, name "to" and value "3".
      std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      const OptionDef *s = find_long(defs, name);
      if (s == nullptr) {
        p.error = "unknown option --" + name;
        return p;
      }
      Option o{s->long_name, ""};
      if (s->takes_value) {
        if (eq != std::string::npos) {
          o.value = a.substr(eq + 1);
        } else if (i + 1 < args.size()) {
          // A value-taking option without '=' consumes the next argument, even one that starts
          // with a dash.
          o.value = args[++i];
        } else {
          p.error = "option --" + name + " needs a value";
          return p;
        }
      } else if (eq != std::string::npos) {
        p.error = "option --" + name + " takes no value";
        return p;
      }
      p.options.push_back(o);
      continue;
    }
    if (a.size() > 1 && a[0] == '-') {
      for (size_t j = 1; j < a.size(); j++) {
        const OptionDef *s = find_short(defs, a[j]);
        if (s == nullptr) {
          p.error = std::string("unknown option -") + a[j];
          return p;
        }
        Option o{s->long_name, ""};
        if (s->takes_value) {
          // The rest of a group is the value: "-qt5" sets quiet, then takes "5" for t, and the
          // break ends the group there.
          if (j + 1 < a.size()) {
            o.value = a.substr(j + 1);
          } else if (i + 1 < args.size()) {
            o.value = args[++i];
          } else {
            p.error = std::string("option -") + a[j] + " needs a value";
            return p;
          }
          p.options.push_back(o);
          break;
        }
        p.options.push_back(o);
      }
      continue;
    }
    p.operands.push_back(a);
  }
  return p;
}

bool parse_int(const std::string &text, long min, long max, long *out) {
  // At most one leading sign; nine digits keep the value within a 32-bit long before the sign is
  // applied.
  size_t start = text.size() > 0 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (!all_digits(text, start, text.size()) || text.size() - start > 9)
    return false;
  long v = std::strtol(text.c_str() + start, nullptr, 10);
  if (text[0] == '-')
    v = -v;
  if (v < min || v > max)
    return false;
  *out = v;
  return true;
}

bool parse_decimal(const std::string &text, double min, double max, double *out) {
  size_t start = text.size() > 0 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  size_t point = text.find('.', start);
  size_t int_end = point == std::string::npos ? text.size() : point;
  bool int_ok = all_digits(text, start, int_end);
  bool frac_ok = point != std::string::npos && all_digits(text, point + 1, text.size());
  // Without a point the integer part must be digits; with one, the fraction must be digits and the
  // integer part digits or empty, so ".5" passes and "5." and "." do not.
  if (point == std::string::npos ? !int_ok : !(frac_ok && (int_ok || int_end == start)))
    return false;
  size_t frac_digits = point == std::string::npos ? 0 : text.size() - point - 1;
  if (int_end - start > 9 || frac_digits > 9)
    return false;
  // The digits as one whole number scaled by a power of ten: the same value
  // on every system, whatever its locale.
  long long mantissa = 0, scale = 1;
  // The point is skipped: "-12.05" gives mantissa 1205 and scale 100, so the value is -12.05.
  for (size_t i = start; i < text.size(); i++) {
    if (i == point)
      continue;
    mantissa = mantissa * 10 + (text[i] - '0');
  }
  for (size_t k = 0; k < frac_digits; k++)
    scale *= 10;
  double v = (double)mantissa / (double)scale;
  if (text[0] == '-')
    v = -v;
  if (v < min || v > max)
    return false;
  *out = v;
  return true;
}

std::string minutes_seconds(double seconds) {
  // Zero and negative durations show as 0:00; lround rounds halves away from zero, so 59.5 gives
  // 1:00 and 125 gives 2:05.
  long total = seconds > 0 ? std::lround(seconds) : 0;
  long s = total % 60;
  return std::to_string(total / 60) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

}  // namespace cli
