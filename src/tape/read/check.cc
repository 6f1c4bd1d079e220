/*
 * Chooses a file's check by its bytes or its extension, and writes times as m:ss.s.
 */
#include "check.h"

#include <math.h>

#include "cli.h"
#include "wavein.h"

namespace tape {

// 75.04 s is 750 tenths: 1 minute with 150 tenths left, so "1:15.0"; 0 or less gives "0:00.0".
std::string clock_text(double seconds) {
  long tenths = seconds > 0 ? lround(seconds * 10) : 0;
  long s = tenths % 600;
  return std::to_string(tenths / 600) + ":" + (s < 100 ? "0" : "") + std::to_string(s / 10) +
         "." + std::to_string(s % 10);
}

FileCheck check_file(const std::string &file_name, const std::string &bytes) {
  // A file named .wav is a recording, even when it is no WAV file.
  cli::NameParts parts = cli::name_parts(file_name);
  // The extension keeps its dot and is lowercased, so "X.WAV" matches.
  std::string extension =
      parts.dot == std::string::npos ? std::string() : file_name.substr(parts.dot);
  for (char &c : extension)
    c = c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
  bool wav = looks_like_wav(bytes) || extension == ".wav";
  return wav ? check_recording(file_name, bytes) : check_tape_file(file_name, bytes);
}

}  // namespace tape
