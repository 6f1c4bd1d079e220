/*
 * Reads a RIFF WAVE header held in memory. read_wav walks the chunks from byte 12 and has
 * read_format fill in and check the format. On reaching the data chunk it points out->data into
 * the caller's bytes and counts the whole frames. Chunks before the data are skipped by their
 * sizes, padded to an even length.
 */
#include "wavein.h"

#include "words.h"

namespace tape {

namespace {

using words::get16;

enum : unsigned { PCM = 1, IEEE_FLOAT = 3, EXTENSIBLE = 0xFFFE };
enum : long { READ_RATE_MIN = 8000, READ_RATE_MAX = 384000 };
enum : unsigned { MAX_CHANNELS = 16 };

unsigned long get32(const std::string &s, size_t at) {
  // Little-endian, as all RIFF fields are.
  return get16(s, at) | (unsigned long)get16(s, at + 2) << 16;
}

// The format chunk of `size` bytes at `at` into `out`; "" or why not.
std::string read_format(const std::string &s, size_t at, size_t size, WavIn *out) {
  if (size < 16)
    return "its format chunk is too short";
  unsigned tag = get16(s, at);
  out->channels = get16(s, at + 2);
  out->rate = (long)get32(s, at + 4);
  unsigned align = get16(s, at + 12);
  out->bits = get16(s, at + 14);
  // In an extensible chunk the real tag is the first two bytes of the sub-format at offset 24, and
  // all 40 bytes must be present.
  if (tag == EXTENSIBLE) {
    if (size < 40)
      return "its extensible format chunk is too short";
    tag = get16(s, at + 24);  // the sub-format's first two bytes
  }
  if (tag != PCM && tag != IEEE_FLOAT)
    return "its samples are coded (format " + std::to_string(tag) + "), not PCM";
  out->is_float = tag == IEEE_FLOAT;
  bool known = out->is_float ? out->bits == 32 || out->bits == 64
                             : out->bits == 8 || out->bits == 16 || out->bits == 24 ||
                                   out->bits == 32;
  if (!known)
    return "its samples of " + std::to_string(out->bits) + " bits cannot be read";
  if (out->channels < 1 || out->channels > MAX_CHANNELS)
    return "it has " + std::to_string(out->channels) + " channels";
  // The block align must equal one frame: 2 channels of 16 bits give 4 bytes.
  if (align != out->channels * out->bits / 8)
    return "its frames of " + std::to_string(align) + " bytes do not match " +
           std::to_string(out->channels) + " channels of " + std::to_string(out->bits) +
           " bits";
  if (out->rate < READ_RATE_MIN || out->rate > READ_RATE_MAX)
    return "its rate of " + std::to_string(out->rate) + " Hz lies outside " +
           std::to_string((long)READ_RATE_MIN) + " to " + std::to_string((long)READ_RATE_MAX);
  return "";
}

}  // namespace

bool looks_like_wav(const std::string &s) {
  return s.size() >= 12 && s.compare(0, 4, "RIFF") == 0 && s.compare(8, 4, "WAVE") == 0;
}

std::string read_wav(const std::string &s, WavIn *out) {
  if (!looks_like_wav(s))
    return "not a WAV file";
  bool have_format = false;
  // Each chunk has an 8-byte head, a four-letter id followed by a 32-bit size; a head that does
  // not fit ends the walk.
  for (size_t at = 12; at + 8 <= s.size();) {
    unsigned long size = get32(s, at + 4);
    size_t body = at + 8;
    size_t left = s.size() - body;
    if (s.compare(at, 4, "fmt ") == 0) {
      if (size > left)
        return "its format chunk is cut short";
      std::string why = read_format(s, body, size, out);
      if (!why.empty())
        return why;
      have_format = true;
    } else if (s.compare(at, 4, "data") == 0) {
      if (!have_format)
        return "its data come before its format";
      // 0 and FFFFFFFF stand for "to the end" in recordings still open.
      size_t bytes = size == 0 || size == 0xFFFFFFFFul || size > left ? left : size;
      out->cut_short = size != 0 && size != 0xFFFFFFFFul && size > left;
      // Only whole frames count: 1001 bytes of 16-bit stereo give 250 frames. bits was checked to
      // be at least 8, so frame is never 0.
      size_t frame = out->channels * (out->bits / 8);
      out->data = reinterpret_cast<const unsigned char *>(s.data()) + body;
      out->frames = bytes / frame;
      return "";
    }
    // A skipped chunk that claims more than the file holds ends the walk, which leads to one of
    // the missing-chunk answers below.
    if (size > left)
      break;
    // RIFF pads an odd-sized chunk with one byte, so after a 7-byte chunk the next starts at body
    // + 8.
    at = body + size + (size & 1);
  }
  return have_format ? "it has no data chunk" : "it has no format chunk";
}

// For example: 48000 Hz, 32-bit float, 2 channels.
std::string wav_words(const WavIn &w) {
  return std::to_string(w.rate) + " Hz, " + std::to_string(w.bits) + "-bit" +
         (w.is_float ? " float" : "") + ", " + std::to_string(w.channels) +
         (w.channels == 1 ? " channel" : " channels");
}

}  // namespace tape
