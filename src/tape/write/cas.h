// The tape file (.cas) emulators load. All numbers little-endian.
//
// Bytes 0 to 127: 11 (a file without buffering), 00 (not protected), the
// count of whole 128-byte blocks of the file (2 bytes), the bytes in its
// last block (1 byte), then zeros. Bytes 128 to 143, the program header:
// 00, 01 (a program), the program's length (2 bytes), FF to start it once
// loaded or 00, ten zeros, 00 (the version). Then the program.
#ifndef MIDIBAS_TAPE_CAS_H
#define MIDIBAS_TAPE_CAS_H

#include <stddef.h>

#include <string>

namespace tape {

enum : size_t {
  CAS_PREFIX = 128,
  PROGRAM_HEADER = 16,
  // The longest program a tape carries: its sectors are counted in one
  // byte, 255 of 256 bytes.
  PROGRAM_MAX = 255 * 256,
};

// The 16-byte program header for a program of `length` bytes.
std::string program_header(size_t length, bool autorun);

// The whole file for a stored program of at most PROGRAM_MAX bytes.
std::string cas_file(const std::string &program, bool autorun);

}  // namespace tape

#endif
