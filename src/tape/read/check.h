// Checking a tape file (.cas) or a recording of tape sound (WAV) without
// any file or console: the file's bytes in, the report's lines and the
// programs found out.
//
// A WAV is read channel by channel (blockread.h); the channel that reads
// best is reported. Its blocks are paired into programs, a header block
// and the data block after it; each program's line gives its name, where
// its leader starts, its size, the sectors read, the speed its leaders
// were recorded at against the nominal one, and their level. A .cas
// carries no CRC: its fields and its program's lines are checked
// (readback.h).
#ifndef MIDIBAS_TAPE_CHECK_H
#define MIDIBAS_TAPE_CHECK_H

#include <string>
#include <vector>

namespace tape {

struct FoundProgram {
  std::string name;     // its tape name ("" when it could not be read)
  std::string program;  // the stored program, when read whole
  bool whole = false;
};

struct FileCheck {
  std::vector<std::string> lines;  // the report, each line without its end
  std::vector<FoundProgram> programs;
  bool whole = false;              // at least one program, and every one read whole
};

// The check of one file's bytes, named `file_name` in the report: a
// recording when they start as a WAV file or the name ends in .wav, else
// a tape file.
FileCheck check_file(const std::string &file_name, const std::string &bytes);

// The two checks (checkcas.cc, checkwav.cc).
FileCheck check_tape_file(const std::string &file_name, const std::string &bytes);
FileCheck check_recording(const std::string &file_name, const std::string &bytes);

// m:ss.s of a time in seconds, rounded to a tenth.
std::string clock_text(double seconds);

}  // namespace tape

#endif
