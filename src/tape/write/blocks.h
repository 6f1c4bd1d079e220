// What the tape sound carries: two blocks of bytes, each six bytes and
// then sectors, every sector closed by a CRC.
//
// The header block: 00 6A FF 11 00 01, then one sector: 00, its size
// (1 + the name's length + 16), the name's length, the name, the program
// header (16 bytes), 00, CRC. The data block: 00 6A 00 11 00 N, with N the
// program's 256-byte sectors (the last may be shorter); each sector: its
// number from 1, its size (00 for 256), its bytes, FF on the last sector
// and 00 before, CRC.
//
// The CRC (2 bytes, low byte first) covers the sector's bytes through its
// end flag, and on a block's first sector also the block's six bytes.
#ifndef MIDIBAS_TAPE_BLOCKS_H
#define MIDIBAS_TAPE_BLOCKS_H

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace tape {

// The 16-bit CRC over `size` bytes, continued from `crc`: for each bit,
// least significant first, when it differs from the CRC's top bit the CRC
// becomes (CRC << 1) ^ 0x1021, else CRC << 1. From 0, "123456789" gives
// 0x9184.
uint16_t crc16(const unsigned char *bytes, size_t size, uint16_t crc = 0);

// The header block for a name of 1 to 10 characters and the 16-byte
// program header.
std::string header_block(const std::string &name, const std::string &header);

// The data block for a program of 1 to 255 * 256 bytes.
std::string data_block(const std::string &program);

}  // namespace tape

#endif
