/*
 * Turns the command-line words into Options, or into the first usage error in words. parse_options
 * has cli::parse_with_flags split the words against the table of option definitions, then checks
 * and stores each option's value in turn, stopping at the first bad one. After that the line must
 * take one of three shapes, tried in this order: --check (or --listing) with the files to check,
 * --side with its listings, or a single LISTING and CAS. help_text is the --help text, written out
 * as literal lines.
 */
#include "options.h"

#include "cli.h"

namespace tape {

namespace {

// The usage error of a --check command line, or "".
std::string check_usage(const cli::Parsed &p) {
  // Any --help or --version makes the --check rules moot, so such a line passes here as it stands;
  // without --check, a lone --listing is refused.
  bool check = false;
  for (const cli::Option &opt : p.options) {
    if (opt.name == "help" || opt.name == "version")
      return "";
    check = check || opt.name == "check";
  }
  if (!check)
    return "--listing goes with --check";
  // Only check and listing may stand beside --check: --check --side x, for example, is answered
  // with "--check takes no --side".
  for (const cli::Option &opt : p.options)
    if (opt.name != "check" && opt.name != "listing")
      return "--check takes no --" + opt.name;
  // At least one file to check is needed, and none of them may be an empty name.
  if (p.operands.empty())
    return "--check takes the files to check";
  for (const std::string &f : p.operands)
    if (f.empty())
      return "an empty file name";
  return "";
}

// True only for an extension of exactly three characters that read cas in any case: "tune.CAS" is
// 8 long with its dot at 4, and 8 - 4 = 4, so it passes; "tune.cass" and a name with no dot do
// not.
bool is_cas_name(const std::string &path) {
  cli::NameParts parts = cli::name_parts(path);
  if (parts.dot == std::string::npos || path.size() - parts.dot != 4)
    return false;
  std::string ext = path.substr(parts.dot + 1);
  for (char &c : ext)
    c = c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
  return ext == "cas";
}

// With --side: the operands are the listings, each writing its tape file
// beside it. The usage error in words, or "".
std::string side_operands(const std::vector<std::string> &operands, bool gap_given,
                          Options *o) {
  // Without --side only --gap is out of place; o->gap always holds a value, its default or not, so
  // gap_given tells whether it was given.
  if (o->side.empty())
    return gap_given ? "--gap goes with --side" : "";
  if (!o->name.empty())
    return "--name does not go with --side: each program's name comes from its file name";
  if (!o->wav.empty())
    return "--wav does not go with --side: --side names the tape sound";
  if (operands.empty())
    return "--side takes one LISTING or more";
  // Under --side every operand is a listing, so one named like a tape file is refused rather than
  // taken as a CAS.
  for (const std::string &operand : operands) {
    if (operand.empty())
      return "an empty file name";
    if (is_cas_name(operand))
      return "--side takes no CAS file (" + operand + "): each tape file is written beside "
             "its listing";
  }
  // o->listings is filled only once every check has passed, in the order the listings were given.
  o->listings = operands;
  return "";
}

}  // namespace

ParsedOptions parse_options(const std::vector<std::string> &args) {
  const std::vector<cli::OptionDef> defs = {
      {'w', "wav", true},    {'n', "name", true},      {'\0', "autorun", false},
      {'r', "rate", true},   {'\0', "check", false},   {'\0', "listing", false},
      {'s', "side", true},   {'\0', "gap", true},
  };
  ParsedOptions r;
  Options &o = r.options;
  // parse_with_flags is given o itself, so it can set the flags Options gets from cli::Flags.
  cli::Parsed p = cli::parse_with_flags(args, defs, &o);
  if (!p.error.empty()) {
    r.error = p.error;
    return r;
  }
  bool gap_given = false;
  // An option given twice keeps its last value; the first bad value ends parsing with its usage
  // error.
  for (const cli::Option &opt : p.options) {
    if (opt.name == "wav") {
      if (opt.value.empty()) {
        r.error = "--wav takes a file name";
        return r;
      }
      o.wav = opt.value;
    } else if (opt.name == "name") {
      if (!valid_tape_name(opt.value)) {
        r.error = name_usage(opt.value);
        return r;
      }
      o.name = opt.value;
    } else if (opt.name == "autorun") {
      o.autorun = true;
    } else if (opt.name == "rate") {
      if (!cli::parse_int(opt.value, RATE_MIN, RATE_MAX, &o.rate)) {
        r.error = rate_usage(opt.value);
        return r;
      }
    } else if (opt.name == "check") {
      o.check = true;
    } else if (opt.name == "listing") {
      o.listing_out = true;
    } else if (opt.name == "side") {
      if (opt.value.empty()) {
        r.error = "--side takes a file name";
        return r;
      }
      o.side = opt.value;
    } else if (opt.name == "gap") {
      if (!cli::parse_decimal(opt.value, GAP_MIN, GAP_MAX, &o.gap)) {
        r.error = gap_usage(opt.value);
        return r;
      }
      gap_given = true;
    }
  }
  // The --check shape is tried before --side, so a line with both is answered by check_usage.
  if (o.check || o.listing_out) {
    r.error = check_usage(p);
    if (r.error.empty())
      o.check_files = p.operands;
    return r;
  }
  r.error = side_operands(p.operands, gap_given, &o);
  // With --side the side's checks decide alone, and o.listing and o.cas keep their defaults.
  if (!r.error.empty() || !o.side.empty())
    return r;
  r.error = cli::take_file_operands(p.operands, "LISTING", "CAS", cas_name_for, &o.listing, &o.cas);
  return r;
}

// The ranges and defaults here are plain text, not taken from RATE_MIN, RATE_MAX, GAP_MIN, GAP_MAX
// or the defaults, so a change to those needs one here too.
std::string help_text() {
  return "usage: midibas-tape [OPTIONS] [LISTING [CAS]]\r\n"
         "       midibas-tape --check [--listing] FILE...\r\n"
         "       midibas-tape --side WAV [OPTIONS] LISTING...\r\n"
         "Writes a BASIC listing as the target machine's tape: a tape file for\r\n"
         "emulators and, with --wav, the tape sound for the machine's cassette input.\r\n"
         "With --side, writes each LISTING's tape file beside it and all their tape\r\n"
         "sounds, in order, on one WAV: a side of a cassette.\r\n"
         "\r\n"
         "  LISTING          the BASIC listing; default tvcsound.txt\r\n"
         "  CAS              the tape file to write; default LISTING with .cas\r\n"
         "                   for its extension\r\n"
         "  -w, --wav FILE   also write the tape sound to FILE\r\n"
         "  -n, --name NAME  the name on the tape, 1 to 10 of A-Z and 0-9; default\r\n"
         "                   LISTING's name without its extension (TUNE when\r\n"
         "                   that has none of them)\r\n"
         "      --autorun    the program starts by itself once loaded\r\n"
         "  -r, --rate HZ    samples a second of the tape sound, 22050 to 192000;\r\n"
         "                   default 44100\r\n"
         "  -s, --side WAV   write the tape sounds of every LISTING to WAV, one after\r\n"
         "                   another; each name on the tape from its file name, no\r\n"
         "                   two the same; not with --name, --wav or a CAS\r\n"
         "      --gap SECONDS  the silence between them, 0.5 to 60; default 2\r\n"
         "  -q, --quiet      no summary lines\r\n"
         "      --check      read each FILE, a tape file or a WAV of tape sound (as\r\n"
         "                   written or recorded back), and report every program on\r\n"
         "                   it: name, start, size, sectors read and failed, speed\r\n"
         "                   and level\r\n"
         "      --listing    with --check, also write each program read whole as\r\n"
         "                   NAME.txt in the current folder, as LIST shows it\r\n"
         "  -h, --help       this text\r\n"
         "  -V, --version    the version\r\n"
         "\r\n"
         "Exit status: 0 written, 1 the listing cannot be used or an output cannot\r\n"
         "be written (with --side also: two names on the tape the same, or a side\r\n"
         "longer than 2 hours), 2 a usage error. With --check: 0 every program read\r\n"
         "whole, 1 a block failed, no program was found or a file cannot be read or\r\n"
         "written.\r\n";
}

}  // namespace tape
