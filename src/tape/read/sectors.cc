/*
 * Takes a block's bits apart. block_start reads the six leading bytes, and read_sectors walks the
 * sectors from bit 48, judging each one through the Bits view. That view reads bytes least
 * significant bit first and uses the caller's scratch string as its CRC buffer. After a good
 * sector the next is expected right behind it; after a bad one, find searches near there for the
 * next sector's number and a good CRC.
 */
#include "sectors.h"

#include "blocks.h"

namespace tape {

namespace {

enum : size_t {
  START_BITS = 48,
  SECTOR = 256,
  SECTOR_EXTRA = 5,  // number, size, flag, CRC
  SEARCH_BITS = 8 * 600,
};

class Bits {
public:
  Bits(const std::vector<uint8_t> &bits, const BlockRead &b, std::string *scratch)
      : bits_(bits), b_(b), buf_(*scratch) {}

  size_t size() const { return bits_.size(); }

  // Bit at+i carries weight 2^i, so the bits 1,0,0,0,0,0,0,0 give 1.
  unsigned byte(size_t at) const {
    unsigned v = 0;
    for (unsigned i = 0; i < 8; i++)
      v |= (unsigned)bits_[at + i] << i;
    return v;
  }

  // The payload's size of sector k starting at bit `at`: a data sector
  // before the last holds 256 whatever its size byte says.
  size_t payload(size_t at, unsigned k) const {
    if (!b_.header && k + 1 < b_.count)
      return SECTOR;
    unsigned s = byte(at + 8);
    // A size byte of 0 stands for a full 256-byte payload, which one byte cannot otherwise hold.
    return s == 0 ? (size_t)SECTOR : (size_t)s;
  }

  size_t end(size_t at, unsigned k) const { return at + 8 * (payload(at, k) + SECTOR_EXTRA); }

  // Sector k at bit `at`, whole in the bits: what is wrong with it.
  SectorRead::Fault judge(size_t at, unsigned k, unsigned *found) {
    // The layout is number, size, payload, flag, then two CRC bytes. The CRC covers everything
    // from the number through the flag, and for sector 0 it starts at bit 0, so it takes in the
    // block's six start bytes as well.
    size_t size = payload(at, k), from = k == 0 ? 0 : at, flag = at + 8 * (2 + size);
    buf_.clear();
    for (size_t p = from; p <= flag; p += 8)
      buf_ += (char)byte(p);
    // The CRC is stored low byte first, right after the flag.
    unsigned crc = byte(flag + 8) | byte(flag + 16) << 8;
    if (crc16(reinterpret_cast<const unsigned char *>(buf_.data()), buf_.size()) != crc)
      return SectorRead::CRC;
    unsigned number = byte(at), size_byte = byte(at + 8);
    if (number != number_of(k)) {
      *found = number;
      return SectorRead::NUMBER;
    }
    if (!b_.header && k + 1 < b_.count && size_byte != 0) {
      *found = size_byte;
      return SectorRead::SIZE;
    }
    // The last data sector's flag must be 0xFF; every other sector, including the header's, must
    // have 0.
    if (byte(flag) != (!b_.header && k + 1 == b_.count ? 0xFFu : 0u)) {
      *found = byte(flag);
      return SectorRead::FLAG;
    }
    return SectorRead::GOOD;
  }

  // Where sector k starts, near `expected` and past `after`; `expected`
  // when it is not found.
  size_t find(unsigned k, size_t expected, size_t after) {
    // Offsets are tried in the order 0, +1, -1, +2, -2 and so on, up to 4800 bits, so the nearest
    // match wins; a backward step that would pass bit 0 is skipped.
    for (size_t d = 0; d <= SEARCH_BITS; d++) {
      for (int side = 0; side < (d == 0 ? 1 : 2); side++) {
        if (side == 1 && d > expected)
          continue;
        size_t at = side == 0 ? expected + d : expected - d;
        // The cheap tests come first, the number byte and, for a data sector before the last, a
        // zero size byte, and only then the full CRC.
        if (at <= after || at + 16 > size() || byte(at) != number_of(k))
          continue;
        if (!b_.header && k + 1 < b_.count && byte(at + 8) != 0)
          continue;
        unsigned found = 0;
        if (end(at, k) <= size() && judge(at, k, &found) == SectorRead::GOOD)
          return at;
      }
    }
    return expected;
  }

  unsigned number_of(unsigned k) const { return b_.header ? 0 : k + 1; }

private:
  const std::vector<uint8_t> &bits_;
  const BlockRead &b_;
  std::string &buf_;
};

}  // namespace

bool block_start(const std::vector<uint8_t> &bits, bool *header, unsigned *count) {
  if (bits.size() < START_BITS)
    return false;
  unsigned b[6];
  for (unsigned i = 0; i < 6; i++) {
    b[i] = 0;
    for (unsigned j = 0; j < 8; j++)
      b[i] |= (unsigned)bits[8 * i + j] << j;
  }
  // Bytes 0, 1, 3 and 4 must hold fixed values, and byte 2 picks the kind: 0xFF for the header, 0
  // for data.
  if (b[0] != 0 || b[1] != 0x6A || (b[2] != 0xFF && b[2] != 0) || b[3] != 0x11 || b[4] != 0)
    return false;
  *header = b[2] == 0xFF;
  *count = b[5];
  // A header holds exactly one sector and a data block at least one; header and count are written
  // even when this test fails.
  return *header ? b[5] == 1 : b[5] >= 1;
}

size_t read_sectors(const std::vector<uint8_t> &bits, const std::vector<double> &times, long rate,
                  BlockRead *b, std::string *scratch) {
  Bits in(bits, *b, scratch);
  size_t at = START_BITS;
  for (unsigned k = 0; k < b->count; k++) {
    SectorRead s;
    s.number = in.number_of(k);
    // A sector starting past the last timed bit takes that bit's time.
    size_t t = at < times.size() ? at : times.size() - 1;
    s.time = times[t] / (double)rate;
    // A sector not whole in the bits is MISSING, and at jumps to the end so that every later
    // sector is MISSING too; this keeps one entry per counted sector.
    if (at + 16 > in.size() || in.end(at, k) > in.size()) {
      s.fault = SectorRead::MISSING;
      b->sectors.push_back(s);
      at = in.size();
      continue;
    }
    size_t end = in.end(at, k);
    s.fault = in.judge(at, k, &s.found);
    // Only the payload is copied, from after the number and size bytes to before the flag, and it
    // is kept even for a faulty sector.
    for (size_t p = at + 16; p + 8 < end - 16; p += 8)
      b->bytes += (char)in.byte(p);
    b->sectors.push_back(s);
    // After the last sector no search is needed; after a bad one the next sector is searched for
    // around end, and only past the bad sector's start.
    at = s.fault == SectorRead::GOOD || k + 1 == b->count ? end : in.find(k + 1, end, at);
  }
  // The result is clamped because find can return an expected position that lies beyond the bits.
  return at < in.size() ? at : in.size();
}

}  // namespace tape
