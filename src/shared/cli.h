// Command-line options of the companion programs, in the usual forms:
// "-x", "-x VALUE", "-xVALUE", "--long", "--long VALUE", "--long=VALUE";
// short flags may be grouped ("-qv"); "--" ends the options, and a lone "-"
// is an operand.
#ifndef MIDIBAS_SHARED_CLI_H
#define MIDIBAS_SHARED_CLI_H

#include <stddef.h>

#include <string>
#include <vector>

namespace cli {

struct OptionDef {
  char short_name;    // '\0' when the option has only a long form
  const char *long_name;
  bool takes_value;
};

struct Option {
  std::string name;   // the long name, without dashes
  std::string value;  // "" for a flag
};

struct Parsed {
  std::vector<Option> options;      // in the order given
  std::vector<std::string> operands;
  std::string error;                // non-empty: a usage error, said in words
};

// Parses args (without the program name) against the known options.
Parsed parse(const std::vector<std::string> &args, const std::vector<OptionDef> &defs);

// The flags every companion takes: -q, --quiet; -h, --help; -V, --version.
struct Flags {
  bool quiet = false;
  bool help = false;
  bool version = false;
};

// parse() against `defs` and the flags, each flag given noted in *flags
// (and kept in the result's options, in its place among them).
Parsed parse_with_flags(const std::vector<std::string> &args, std::vector<OptionDef> defs,
                        Flags *flags);

// A companion's command line: its options, and its usage error in words
// ("" when none).
template <class Options>
struct ParsedAs {
  Options options;
  std::string error;
};

// Numbers as the options take them: optional sign, digits, and for decimals
// a fraction after a point. The whole text must be the number. False when
// it is not, or lies outside [min, max].
bool parse_int(const std::string &text, long min, long max, long *out);
bool parse_decimal(const std::string &text, double min, double max, double *out);

// A file name's parts: where its base name starts (after the last / or \,
// on every system) and where its extension's dot stands (npos for none; a
// dot that opens the base name starts no extension, as in ".tune").
struct NameParts {
  size_t base;
  size_t dot;
};
NameParts name_parts(const std::string &path);

// The name with its extension replaced by `extension` (".wav"), or with it
// added when it has none.
std::string with_extension(const std::string &path, const char *extension);

// The file operands a companion takes, at most two (called `first` and
// `second` in the message), none of them empty: "" when they are fine,
// else the usage error in words.
std::string file_operands_error(const std::vector<std::string> &operands, const char *first,
                                const char *second);

// The same operands taken: the first into *first_file (left as it is when
// none is given), the second into *second_file, or when it is not given
// what second_for makes of the first. The usage error in words, or ""
// (then both are set).
std::string take_file_operands(const std::vector<std::string> &operands, const char *first,
                               const char *second,
                               std::string (*second_for)(const std::string &first_file),
                               std::string *first_file, std::string *second_file);

// m:ss of a duration in seconds, rounded to the nearest second.
std::string minutes_seconds(double seconds);

}  // namespace cli

#endif
