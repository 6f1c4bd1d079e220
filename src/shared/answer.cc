/*
 * Settles a companion's command line before any work, in a fixed order: a usage error wins over
 * --help, and --help over --version; the caller goes on only on -1.
 */
#include "answer.h"

#include "sys.h"
#include "version.h"

namespace answer {

int early(const std::string &program, const std::string &usage_error, const cli::Flags &flags,
          std::string (*help_text)()) {
  if (!usage_error.empty()) {
    sys::write_err(program + ": " + usage_error + "\r\n" + program + ": see " + program +
                   " --help\r\n");
    return 2;
  }
  if (flags.help)
    return sys::write_out(help_text()) ? 0 : 1;
  if (flags.version)
    return sys::write_out(program + " " + MIDIBAS_VERSION + "\r\n") ? 0 : 1;
  return -1;
}

}  // namespace answer
