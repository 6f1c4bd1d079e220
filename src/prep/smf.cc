#include "smf.h"

#include <string.h>

namespace prep {

namespace {

uint32_t be32(const uint8_t *p) {
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

uint32_t le32(const uint8_t *p) {
  return (uint32_t)p[3] << 24 | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
}

// A cursor over one track's bytes.
struct Cursor {
  const uint8_t *p;
  const uint8_t *end;
  bool at_end() const { return p >= end; }
  size_t left() const { return (size_t)(end - p); }
};

// A variable-length number of at most four bytes. False at the data's end
// or when a fifth byte would be needed (the cursor stops there).
bool read_vlq(Cursor &c, uint32_t *out, unsigned *damage) {
  uint32_t v = 0;
  for (int i = 0; i < 4; i++) {
    if (c.at_end())
      return false;
    uint8_t b = *c.p++;
    v = v << 7 | (b & 0x7Fu);
    if ((b & 0x80) == 0) {
      *out = v;
      return true;
    }
  }
  *damage |= DAMAGE_LONG_VLQ;
  return false;
}

unsigned data_bytes(uint8_t status) {
  uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// Reads one track's events from its bytes, starting at tick `base`.
void read_track(Cursor c, uint16_t track, uint64_t base, Song &song) {
  uint64_t tick = base;
  uint8_t running = 0;
  std::string name, instrument;
  bool ended = false;
  while (!c.at_end()) {
    uint32_t delta;
    if (!read_vlq(c, &delta, &song.damage))
      break;
    tick += delta;
    if (c.at_end())
      break;
    uint8_t status = *c.p;
    if (status < 0x80 && running == 0) {
      // A data byte with nothing to belong to: what follows up to the next
      // status byte cannot be read, so the reading picks up there.
      song.damage |= DAMAGE_NO_RUNNING_STATUS;
      while (!c.at_end() && *c.p < 0x80)
        c.p++;
      if (c.at_end())
        break;
      status = *c.p;
    }
    if (status == 0xFF) {
      c.p++;
      if (c.left() < 1)
        break;
      uint8_t type = *c.p++;
      uint32_t len;
      if (!read_vlq(c, &len, &song.damage))
        break;
      if (len > c.left())
        break;
      if (type == 0x2F) {
        ended = true;
        break;
      }
      if (type == 0x51 && len >= 3)
        song.tempos.push_back({tick, (uint32_t)c.p[0] << 16 | (uint32_t)c.p[1] << 8 | c.p[2]});
      else if (type == 0x03 && name.empty())
        name.assign((const char *)c.p, len);
      else if (type == 0x04 && instrument.empty())
        instrument.assign((const char *)c.p, len);
      else if (type == 0x05)
        song.lyrics.push_back(tick);
      else if (type == 0x01 && len > 0 && c.p[0] == '@')
        song.karaoke = true;
      else if (type == 0x01 && len > 0)
        song.texts.push_back(tick);
      c.p += len;
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {
      c.p++;
      running = 0;
      uint32_t len;
      if (!read_vlq(c, &len, &song.damage))
        break;
      if (len > c.left())
        break;
      c.p += len;
      continue;
    }
    if (status > 0xF0) {
      // A system message has no place in a file: pass over its byte.
      c.p++;
      continue;
    }
    if (status >= 0x80) {
      running = status;
      c.p++;
    }
    unsigned n = data_bytes(running);
    if (c.left() < n)
      break;
    uint8_t d1 = c.p[0] & 0x7F, d2 = n == 2 ? c.p[1] & 0x7F : 0;
    c.p += n;
    uint8_t kind = running & 0xF0, channel = running & 0x0F;
    if (kind == 0x90 && d2 == 0)
      kind = 0x80;
    if (kind == 0x80 || kind == 0x90 || kind == 0xC0)
      song.events.push_back({tick, track, kind, channel, d1, d2});
  }
  if (!ended)
    song.damage |= DAMAGE_NO_END_OF_TRACK;
  song.track_names.push_back(name);
  song.track_instruments.push_back(instrument);
  song.track_ends.push_back(tick);
}

// Finds the SMF inside a RIFF RMID wrapper: the "data" chunk's bytes.
bool unwrap_rmid(const uint8_t **data, size_t *size) {
  const uint8_t *p = *data;
  size_t n = *size;
  if (n < 12 || memcmp(p, "RIFF", 4) != 0 || memcmp(p + 8, "RMID", 4) != 0)
    return false;
  size_t at = 12;
  while (at + 8 <= n) {
    uint32_t len = le32(p + at + 4);
    if (memcmp(p + at, "data", 4) == 0) {
      size_t avail = n - at - 8;
      *data = p + at + 8;
      *size = len < avail ? len : avail;
      return true;
    }
    if (len > n - at - 8)
      break;
    at += 8 + len + (len & 1);
  }
  *size = 0;
  return true;
}

}  // namespace

ReadResult read_smf(const uint8_t *data, size_t size) {
  ReadResult r;
  if (size == 0) {
    r.error = "the file is empty";
    return r;
  }
  if (unwrap_rmid(&data, &size) && size == 0) {
    r.error = "a RIFF RMID file with no MIDI data in it";
    return r;
  }
  if (size < 14 || memcmp(data, "MThd", 4) != 0) {
    r.error = "not a standard MIDI file (no MThd header)";
    return r;
  }
  uint32_t head_len = be32(data + 4);
  if (head_len < 6) {
    r.error = "not a standard MIDI file (its header is too short)";
    return r;
  }
  Song &song = r.song;
  song.format = (unsigned)data[8] << 8 | data[9];
  song.division = (uint16_t)(data[12] << 8 | data[13]);
  if (song.format > 2) {
    r.error = "unknown MIDI file format " + std::to_string(song.format);
    return r;
  }
  if (song.division == 0 || ((song.division & 0x8000) && (song.division & 0xFF) == 0)) {
    r.error = "the header gives no time division";
    return r;
  }
  if ((song.division & 0x8000)) {
    int fps = -(int8_t)(song.division >> 8);
    if (fps != 24 && fps != 25 && fps != 29 && fps != 30) {
      r.error = "unknown SMPTE frame rate in the header";
      return r;
    }
  }
  // Every four bytes hold at most one event; most files need far fewer.
  song.events.reserve(size / 4 + 16);
  size_t at = head_len <= size - 8 ? 8 + (size_t)head_len : size;
  uint64_t base = 0;
  uint16_t track = 0;
  while (at + 8 <= size && track < 0xFFFF) {
    uint32_t len = be32(data + at + 4);
    size_t avail = size - at - 8;
    bool is_track = memcmp(data + at, "MTrk", 4) == 0;
    if (len > avail) {
      song.damage |= DAMAGE_TRACK_PAST_END;
      len = (uint32_t)avail;
    }
    if (is_track) {
      Cursor c{data + at + 8, data + at + 8 + len};
      read_track(c, track, base, song);
      if (song.format == 2)
        base = song.track_ends.back();
      track++;
    }
    at += 8 + (size_t)len;
  }
  if (track == 0) {
    r.error = "no track in the MIDI file";
    return r;
  }
  r.ok = true;
  return r;
}

std::vector<std::string> damage_words(unsigned damage) {
  static const char *const words[] = {
      "a track's length runs past the end of the file",
      "a track has no End of Track",
      "a number of more than four bytes",
      "a data byte with no running status",
  };
  std::vector<std::string> out;
  for (unsigned i = 0; i < 4; i++)
    if (damage & (1u << i))
      out.push_back(words[i]);
  return out;
}

}  // namespace prep
