// A block's bits, as read from the tape sound, taken apart into its six
// bytes and its sectors (blocks.h), each sector judged by its CRC, its
// number, its size and its end flag.
//
// A sector that fails leaves the place of the next one uncertain (bits
// lost in a dropout, or made by noise): the next sector is looked for
// within 600 bytes either side of where it should start, by its number,
// its size byte and a right CRC, so one damaged sector costs only itself.
#ifndef MIDIBAS_TAPE_SECTORS_H
#define MIDIBAS_TAPE_SECTORS_H

#include <stdint.h>

#include <string>
#include <vector>

#include "found.h"

namespace tape {

// The block's six bytes from the first 48 bits: false when they are not a
// block's start; else whether it is the header block and its sectors.
bool block_start(const std::vector<uint8_t> &bits, bool *header, unsigned *count);

// The sectors of a block whose start block_start accepted, into
// b->sectors and b->bytes; `times` holds each bit's start in samples.
// `scratch` is working room, kept between calls. Returns the bit after
// the last sector (the bits' count when it breaks off).
size_t read_sectors(const std::vector<uint8_t> &bits, const std::vector<double> &times, long rate,
                  BlockRead *b, std::string *scratch);

}  // namespace tape

#endif
