// The companion programs' thin layer over the operating system: the
// console as bytes, whole-file reads, and files written whole or not at
// all. One file per system implements it (sys-posix.cc, sys-win32.cc).
#ifndef MIDIBAS_SHARED_SYS_H
#define MIDIBAS_SHARED_SYS_H

#include <string>

namespace sys {

// Puts standard output and standard error in byte mode (no conversion of
// line ends) and makes a closed pipe an error result rather than a signal.
void console_init();

// Writes bytes to standard output or standard error; false on failure.
bool write_out(const std::string &bytes);
bool write_err(const std::string &bytes);

// The outcome of a file operation: ok, or why not, in plain words that are
// the same on every system ("no such file", "permission denied", ...).
struct Status {
  bool ok = true;
  std::string why;
};

// Reads a whole regular file. Folders and other non-files are refused.
Status read_file(const std::string &path, std::string *bytes);

// Writes bytes to path whole or not at all: into a new temporary file in
// the same folder, which then replaces path. On any failure the temporary
// file is removed and an existing file at path stays as it was.
Status write_file_whole(const std::string &path, const std::string &bytes);

// True when both paths name the same existing file (links and other names
// of one file included).
bool same_file(const std::string &a, const std::string &b);

}  // namespace sys

#endif
