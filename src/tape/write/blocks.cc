/*
 * Builds the two byte blocks of the tape sound. close_sector appends a CRC over the block's bytes
 * from a given offset through its end. Because the header block's sector and the data block's
 * first sector both start their CRC at offset 0, those CRCs also cover the block's leading six
 * bytes.
 */
#include "blocks.h"

namespace tape {

namespace {

enum : size_t { SECTOR = 256 };

// Appends the CRC of bytes [from, end) of the block, low byte first.
void close_sector(std::string &block, size_t from) {
  uint16_t crc =
      crc16(reinterpret_cast<const unsigned char *>(block.data()) + from, block.size() - from);
  block += (char)(crc & 0xFF);
  block += (char)(crc >> 8);
}

}  // namespace

// This is a bit-serial CRC: each input bit is taken low bit first and compared with the CRC's top
// bit before the shift.
uint16_t crc16(const unsigned char *bytes, size_t size, uint16_t crc) {
  for (size_t i = 0; i < size; i++) {
    unsigned byte = bytes[i];
    for (int bit = 0; bit < 8; bit++, byte >>= 1) {
      bool differs = (byte & 1u) != (unsigned)(crc >> 15);
      crc = (uint16_t)(crc << 1);
      if (differs)
        crc ^= 0x1021;
    }
  }
  return crc;
}

std::string header_block(const std::string &name, const std::string &header) {
  std::string b("\x00\x6A\xFF\x11\x00\x01", 6);
  b += '\0';
  // Counts the name-length byte, the name and the header; a 4-character name with the 16-byte
  // header gives 21.
  b += (char)(1 + name.size() + header.size());
  b += (char)name.size();
  b += name;
  b += header;
  b += '\0';
  close_sector(b, 0);
  return b;
}

std::string data_block(const std::string &program) {
  // Rounds up: a 300-byte program needs 2 sectors, the second holding 44 bytes.
  size_t sectors = (program.size() + SECTOR - 1) / SECTOR;
  std::string b("\x00\x6A\x00\x11\x00", 5);
  b.reserve(6 + program.size() + 5 * sectors);
  b += (char)sectors;
  size_t from = 0;
  for (size_t k = 1; k <= sectors; k++) {
    size_t size = k < sectors ? SECTOR : program.size() - (sectors - 1) * SECTOR;
    b += (char)k;
    // A full sector of 256 bytes stores its size as 00.
    b += (char)(size & 0xFF);
    b.append(program, (k - 1) * SECTOR, size);
    b += k == sectors ? '\xFF' : '\0';
    // After each sector, `from` moves past that sector's CRC, so the next sector's CRC covers only
    // its own bytes.
    close_sector(b, from);
    from = b.size();
  }
  return b;
}

}  // namespace tape
