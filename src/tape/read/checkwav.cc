// The check of a recording of tape sound (WAV).
#include "check.h"

#include <math.h>

#include "blockread.h"
#include "cas.h"
#include "words.h"
#include "readback.h"
#include "wavein.h"

namespace tape {

using words::fixed1;
using words::get16;
using words::hex_byte;
using words::plural;

namespace {

// The bytes in a data sector, the most a tape name may have, and how many dropouts a block reports
// one by one.
enum : size_t { SECTOR = 256, NAME_MOST = 10, DROPOUTS_SHOWN = 5 };

// A program as its blocks fall: pair_blocks never leaves both null, and the pointers point into
// the vector of blocks it was given.
struct Pair {
  const BlockRead *header = nullptr;
  const BlockRead *data = nullptr;
};

// A header opens a new pair; a data block joins the pair before it only when that pair is a header
// still without data, and otherwise stands alone. Blocks H D D H H D give (H,D), (-,D), (H,-),
// (H,D).
std::vector<Pair> pair_blocks(const std::vector<BlockRead> &blocks) {
  std::vector<Pair> out;
  for (const BlockRead &b : blocks) {
    if (b.header) {
      out.push_back({&b, nullptr});
    } else if (!out.empty() && out.back().header != nullptr && out.back().data == nullptr) {
      out.back().data = &b;
    } else {
      out.push_back({nullptr, &b});
    }
  }
  return out;
}

// A missing block counts no sectors.
size_t good_sectors(const BlockRead *b) {
  size_t n = 0;
  if (b != nullptr)
    for (const SectorRead &s : b->sectors)
      n += s.fault == SectorRead::GOOD;
  return n;
}

std::string sector_fault(const SectorRead &s) {
  switch (s.fault) {
  case SectorRead::CRC:
    return "wrong CRC";
  case SectorRead::NUMBER:
    return "carries sector number " + std::to_string(s.found);
  case SectorRead::SIZE:
    return "its size byte is " + hex_byte(s.found) + ", not 0x00";
  case SectorRead::FLAG:
    return "its end flag is " + hex_byte(s.found);
  // MISSING, and any fault not named above, reads as not read.
  default:
    return "not read";
  }
}

// One line per failed sector (a run of missing ones in one line), and the
// block's dropouts.
void block_faults(const BlockRead &b, const std::string &label, std::vector<std::string> *out) {
  const char *kind = b.header ? "header" : "data";
  for (size_t k = 0; k < b.sectors.size(); k++) {
    const SectorRead &s = b.sectors[k];
    if (s.fault == SectorRead::GOOD)
      continue;
    // A run of missing sectors makes one line: 3, 4 and 5 missing in a data block give "data
    // sectors 3 to 5", and k jumps to the run's last.
    if (s.fault == SectorRead::MISSING) {
      size_t last = k;
      while (last + 1 < b.sectors.size() && b.sectors[last + 1].fault == SectorRead::MISSING)
        last++;
      std::string which = last == k ? std::string(kind) + " sector " + std::to_string(s.number)
                                    : std::string(kind) + " sectors " + std::to_string(s.number) +
                                          " to " + std::to_string(b.sectors[last].number);
      // The loss is put down to a dropout when any dropout of the block comes at or after the
      // run's first sector; otherwise the block is said to break off.
      bool dropout = false;
      for (const Dropout &d : b.dropouts)
        dropout = dropout || d.time >= s.time;
      out->push_back(label + ": " + which + " from " + clock_text(s.time) +
                     (dropout ? ": not read whole, bits lost where the sound drops out"
                              : ": not read, the block breaks off"));
      k = last;
      continue;
    }
    out->push_back(label + ": " + kind + " sector " + std::to_string(s.number) + " at " +
                   clock_text(s.time) + ": " + sector_fault(s));
  }
  // Past the fifth dropout, only their count is given.
  for (size_t i = 0; i < b.dropouts.size() && i < DROPOUTS_SHOWN; i++)
    out->push_back(label + ": the sound drops out at " + clock_text(b.dropouts[i].time) +
                   " for " + fixed1(b.dropouts[i].seconds * 1000) + " ms");
  if (b.dropouts.size() > DROPOUTS_SHOWN)
    out->push_back(label + ": and " + std::to_string(b.dropouts.size() - DROPOUTS_SHOWN) +
                   " more dropouts");
}

// What the header sector says: the name and the program header.
struct HeaderSays {
  bool ok = false;
  std::string name;
  size_t length = 0;
  bool autorun = false;
  std::string fault;
};

HeaderSays read_header(const BlockRead &b) {
  HeaderSays h;
  const std::string &p = b.bytes;
  // The header sector is the name's length byte, the name, then the program header; any other
  // size, or a name of 0 or more than 10 characters, is refused before the name is taken.
  size_t n = p.empty() ? 0 : (unsigned char)p[0];
  if (n < 1 || n > NAME_MOST || p.size() != 1 + n + PROGRAM_HEADER) {
    h.fault = "the header sector holds " + plural(p.size(), "byte", "bytes") +
              " for a name of " + std::to_string(n);
    return h;
  }
  h.name = p.substr(1, n);
  const std::string header = p.substr(1 + n);
  if ((unsigned char)header[1] != 0x01) {
    h.fault = "the header is not a program's (its second byte is " +
              hex_byte((unsigned char)header[1]) + ")";
    return h;
  }
  h.length = get16(header, 2);
  h.autorun = (unsigned char)header[4] == 0xFF;
  h.ok = true;
  return h;
}

struct ProgramReport {
  std::vector<std::string> lines;
  FoundProgram found;
};

ProgramReport report_program(const std::string &file, const Pair &p) {
  ProgramReport r;
  // A pair always has one block or the other, so first is never null.
  const BlockRead *first = p.header != nullptr ? p.header : p.data;
  std::vector<std::string> faults;
  HeaderSays h;
  // The header is read only from a whole header block; otherwise h.ok stays false and the label
  // falls back to the first block's start time.
  if (p.header != nullptr && p.header->whole())
    h = read_header(*p.header);
  std::string label = file + ": " + (h.ok ? h.name : "the program at " + clock_text(first->start));
  if (p.header != nullptr) {
    block_faults(*p.header, label, &faults);
    if (p.header->whole() && !h.ok)
      faults.push_back(label + ": " + h.fault);
  } else {
    faults.push_back(label + ": no header block before its data block");
  }
  bool data_whole = p.data != nullptr && p.data->whole();
  if (p.data != nullptr)
    block_faults(*p.data, label, &faults);
  else
    faults.push_back(label + ": no data block after its header block");
  // The sizes are compared only when both are known. The sector count must be the bytes rounded up
  // to whole sectors: 600 bytes need 3.
  if (h.ok && data_whole) {
    size_t held = p.data->bytes.size();
    if (h.length != held)
      faults.push_back(label + ": the header gives " + plural(h.length, "byte", "bytes") +
                       ", the data block holds " + std::to_string(held));
    else if (p.data->count != (held + SECTOR - 1) / SECTOR)
      faults.push_back(label + ": " + plural(p.data->count, "sector", "sectors") + " for " +
                       plural(held, "byte", "bytes"));
  }
  if (data_whole) {
    StoredCheck stored = check_stored(p.data->bytes);
    if (!stored.ok)
      faults.push_back(label + ": the program's " + stored.fault);
  }

  // The header's length is preferred to what the data block holds.
  size_t bytes = h.ok ? h.length : data_whole ? p.data->bytes.size() : 0;
  std::string words = file + ": " + (h.ok ? h.name : std::string("a program")) + " at " +
                      clock_text(first->start) + ": " +
                      (h.ok || data_whole ? plural(bytes, "byte", "bytes") : "size unknown");
  if (h.autorun)
    words += ", starts by itself";
  words += p.header == nullptr ? ", no header" : p.header->whole() ? ", header" : ", header failed";
  if (p.data != nullptr)
    words += " and " + std::to_string(good_sectors(p.data)) + " of " +
             plural(p.data->count, "data sector", "data sectors") + " read";
  else
    words += " read, no data block";
  // Speed and level are averaged over the blocks present, at least one: a speed of 1.02 shows as
  // 102.0%, and a mean peak of 0.5 as -6.0 dB.
  double speed = 0, level = 0;
  uint64_t clipped = 0;
  int blocks = 0;
  for (const BlockRead *b : {p.header, p.data})
    if (b != nullptr) {
      speed += b->speed;
      level += b->level;
      clipped += b->clipped;
      blocks++;
    }
  words += ", speed " + fixed1(100 * speed / blocks) + "%, level " +
           fixed1(20 * log10(level / blocks)) + " dB";
  if (clipped > 0)
    words += ", " + plural((size_t)clipped, "sample", "samples") + " clipped";
  // Whole means no fault line at all; a missing data block adds a fault, so p.data is set whenever
  // the program is copied below.
  r.found.whole = faults.empty();
  r.lines.push_back(words + (r.found.whole ? ": whole" : ": FAILED"));
  r.lines.insert(r.lines.end(), faults.begin(), faults.end());
  r.found.name = h.ok ? h.name : "";
  if (r.found.whole)
    r.found.program = p.data->bytes;
  return r;
}

// A channel's reading: its blocks paired, and how well it read.
struct ChannelRead {
  std::vector<BlockRead> blocks;
  size_t whole = 0, sectors = 0;
  // More whole programs wins, then more good sectors; a tie is not better, so the earlier channel
  // stays.
  bool better_than(const ChannelRead &o) const {
    return whole != o.whole ? whole > o.whole : sectors > o.sectors;
  }
};

// Each channel is read from its first sample by a reader of its own.
ChannelRead read_channel(const WavIn &w, unsigned channel) {
  BlockReader reader(w.rate);
  for_each_sample(w, channel, [&reader](float x) { reader.feed(x); });
  reader.finish();
  ChannelRead c;
  c.blocks = reader.take_blocks();
  for (const Pair &p : pair_blocks(c.blocks)) {
    // Counts the pairs whose header and data blocks were both read whole.
    c.whole += p.header != nullptr && p.header->whole() && p.data != nullptr && p.data->whole();
    c.sectors += good_sectors(p.header) + good_sectors(p.data);
  }
  return c;
}

}  // namespace

FileCheck check_recording(const std::string &file, const std::string &s) {
  FileCheck r;
  WavIn w;
  std::string why = read_wav(s, &w);
  if (!why.empty()) {
    r.lines.push_back(file + ": cannot be read: " + why);
    return r;
  }
  ChannelRead best;
  unsigned best_channel = 0;
  for (unsigned ch = 0; ch < w.channels; ch++) {
    ChannelRead c = read_channel(w, ch);
    // Channel 0 is taken whatever it reads, so best always comes from a real channel when there is
    // one.
    if (ch == 0 || c.better_than(best)) {
      best = std::move(c);
      best_channel = ch;
    }
  }
  // The length shown is frames over the rate.
  std::string words = file + ": " + wav_words(w) + ", " +
                      clock_text((double)w.frames / (double)w.rate);
  if (w.cut_short)
    words += ", cut short";
  if (w.channels > 1)
    words += ", channel " + std::to_string(best_channel + 1) + " read";
  r.lines.push_back(words);

  size_t whole = 0;
  // The pairs are built again from best.blocks, so their pointers point into the vector kept here.
  std::vector<Pair> pairs = pair_blocks(best.blocks);
  for (const Pair &p : pairs) {
    ProgramReport pr = report_program(file, p);
    r.lines.insert(r.lines.end(), pr.lines.begin(), pr.lines.end());
    whole += pr.found.whole;
    r.programs.push_back(std::move(pr.found));
  }
  if (pairs.empty())
    r.lines.push_back(file + ": no program found");
  else
    r.lines.push_back(file + ": " + plural(pairs.size(), "program", "programs") + ", " +
                      std::to_string(whole) + " read whole");
  // A recording with no program is not whole.
  r.whole = !pairs.empty() && whole == pairs.size();
  return r;
}

}  // namespace tape
