// A WAV file as recorded: RIFF WAVE with a plain or an extensible format
// chunk; 8-bit (unsigned), 16-, 24- and 32-bit integer, 32- and 64-bit
// float samples; any number of channels. A data chunk that claims more
// bytes than the file holds (a recording cut short) gives what is there.
#ifndef MIDIBAS_TAPE_WAVEIN_H
#define MIDIBAS_TAPE_WAVEIN_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

namespace tape {

struct WavIn {
  long rate = 0;
  unsigned channels = 0;
  unsigned bits = 0;        // per sample
  bool is_float = false;
  const unsigned char *data = nullptr;  // the first frame, inside the file's bytes
  size_t frames = 0;        // whole frames present
  bool cut_short = false;   // the data chunk claims more than the file holds
};

// True for bytes that start as a RIFF WAVE file.
bool looks_like_wav(const std::string &bytes);

// Reads the header of a WAV file held in `bytes` (which must outlive the
// result); "" when it can be read, else why not, in words.
std::string read_wav(const std::string &bytes, WavIn *out);

// The words for the format: "44100 Hz, 16-bit, 1 channel".
std::string wav_words(const WavIn &w);

// Calls sink(x) with each sample of one channel as a float in [-1, 1],
// in order.
template <class Sink>
void for_each_sample(const WavIn &w, unsigned channel, Sink &&sink) {
  const size_t step = w.channels * (w.bits / 8);
  const unsigned char *p = w.data + channel * (w.bits / 8);
  const unsigned char *end = p + w.frames * step;
  if (w.is_float && w.bits == 32) {
    for (; p < end; p += step) {
      unsigned u = (unsigned)p[0] | (unsigned)p[1] << 8 | (unsigned)p[2] << 16 |
                   (unsigned)p[3] << 24;
      float f;
      static_assert(sizeof f == 4, "32-bit float");
      memcpy(&f, &u, 4);
      sink(f == f ? f : 0.0f);
    }
  } else if (w.is_float) {
    for (; p < end; p += step) {
      unsigned long long u = 0;
      for (int i = 7; i >= 0; i--)
        u = u << 8 | p[i];
      double d;
      memcpy(&d, &u, 8);
      sink(d == d ? (float)d : 0.0f);
    }
  } else if (w.bits == 8) {
    for (; p < end; p += step)
      sink(((float)p[0] - 128.0f) * (1.0f / 128));
  } else if (w.bits == 16) {
    for (; p < end; p += step)
      sink((float)(int16_t)(p[0] | p[1] << 8) * (1.0f / 32768));
  } else if (w.bits == 24) {
    for (; p < end; p += step) {
      int32_t v = (int32_t)((uint32_t)p[0] << 8 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 24);
      sink((float)(v >> 8) * (1.0f / 8388608));
    }
  } else {
    for (; p < end; p += step) {
      int32_t v = (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 |
                            (uint32_t)p[3] << 24);
      sink((float)v * (1.0f / 2147483648.0f));
    }
  }
}

}  // namespace tape

#endif
