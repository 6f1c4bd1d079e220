#include "options.h"

#include "cli.h"

namespace play {

ParsedOptions parse_options(const std::vector<std::string> &args) {
  ParsedOptions r;
  Options &o = r.options;
  cli::Parsed p = cli::parse_with_flags(args, {{'u', "unit", true}, {'r', "rate", true}}, &o);
  if (!p.error.empty()) {
    r.error = p.error;
    return r;
  }
  for (const cli::Option &opt : p.options) {
    if (opt.name == "unit") {
      double ms;
      if (!cli::parse_decimal(opt.value, 1, 1000, &ms) || !unit_from_text(opt.value, &o.unit)) {
        r.error = "--unit takes milliseconds from 1 to 1000, not \"" + opt.value + "\"";
        return r;
      }
    } else if (opt.name == "rate") {
      if (!cli::parse_int(opt.value, 8000, 192000, &o.rate)) {
        r.error = "--rate takes 8000 to 192000 samples a second, not \"" + opt.value + "\"";
        return r;
      }
    }
  }
  r.error = cli::take_file_operands(p.operands, "LISTING", "WAV", wav_name, &o.listing, &o.wav);
  return r;
}

std::string wav_name(const std::string &listing) { return cli::with_extension(listing, ".wav"); }

std::string help_text() {
  return "usage: midibas-play [OPTIONS] [LISTING [WAV]]\r\n"
         "Renders a midibas listing to a WAV file as the target machine plays it.\r\n"
         "\r\n"
         "  LISTING          the BASIC listing; default tvcsound.txt\r\n"
         "  WAV              the WAV file to write; default LISTING with .wav\r\n"
         "                   for its extension\r\n"
         "  -u, --unit MS    the target's duration unit in milliseconds, 1 to\r\n"
         "                   1000, decimals allowed; default 20\r\n"
         "  -r, --rate HZ    samples a second, 8000 to 192000; default 44100\r\n"
         "  -q, --quiet      no summary line\r\n"
         "  -h, --help       this text\r\n"
         "  -V, --version    the version\r\n"
         "\r\n"
         "Exit status: 0 done, 1 the listing cannot be used or the WAV cannot be\r\n"
         "written, 2 a usage error.\r\n";
}

}  // namespace play
