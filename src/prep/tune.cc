#include "tune.h"

#include <math.h>

#include <algorithm>

#include "tune-model.h"

namespace prep {

namespace {

enum : int { DRUMS = 10 };

// How much a note may still sound when the next one starts and the next
// one still counts as played alone: a legato overlap, not a second voice.
const double OVERLAP = 0.1;

// ----- Words -----

// A byte of a name folded to a plain lower-case letter, or 0 for none.
char plain_letter(unsigned char c) {
  static const char latin1[64 + 1] =
      "aaaaaaaceeeeiiiidnooooo\0ouuuuyts"
      "aaaaaaaceeeeiiiidnooooo\0ouuuuyty";
  if (c >= 'a' && c <= 'z')
    return (char)c;
  if (c >= 'A' && c <= 'Z')
    return (char)(c - 'A' + 'a');
  if (c >= 0xC0)
    return latin1[c - 0xC0];
  return 0;
}

// A name's letters, plain and lower case, with a blank wherever a word
// ends: at anything not a letter, and before an upper-case letter that
// follows a lower-case one. UTF-8's Latin letters count as their Latin-1
// ones; Hungarian's long umlauts as their vowels.
std::string plain_words(const std::string &name) {
  std::string out;
  bool lower_before = false;
  for (size_t i = 0; i < name.size(); i++) {
    unsigned char c = (unsigned char)name[i];
    bool upper = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE);
    if (c == 0xC2 && i + 1 < name.size() && ((unsigned char)name[i + 1] & 0xC0) == 0x80) {
      // UTF-8 signs and spaces (U+0080 to U+00BF) part words.
      i++;
      c = ' ';
      upper = false;
    } else if (c == 0xC3 && i + 1 < name.size() && ((unsigned char)name[i + 1] & 0xC0) == 0x80) {
      c = (unsigned char)(0xC0 | ((unsigned char)name[++i] & 0x3F));
      upper = c <= 0xDE;
    } else if (c == 0xC5 && i + 1 < name.size() && ((unsigned char)name[i + 1] & 0xC0) == 0x80) {
      unsigned char n = (unsigned char)name[++i];
      c = n == 0x90 || n == 0x91 ? 'o' : n == 0xB0 || n == 0xB1 ? 'u' : 0;
      upper = n == 0x90 || n == 0xB0;
    }
    char p = plain_letter(c);
    if (p == 0) {
      out += ' ';
      lower_before = false;
      continue;
    }
    if (upper && lower_before)
      out += ' ';
    out += p;
    lower_before = !upper;
  }
  return out;
}

// Words that name the tune, in English, German, French, Spanish, Italian,
// Hungarian and Dutch; a trailing '*' matches any ending.
const char *const FOR_WORDS[] = {
    "melod*", "lead", "leads", "solo", "soli", "solist*", "soloist", "szolo", "vocal*",
    "vox", "voice", "voix", "voce", "voz", "stimme", "hauptstimme", "oberstimme",
    "singstimme", "gesang", "sing", "singer", "sanger", "canto", "chant", "cantante",
    "enek", "enekhang", "dallam*", "zang", "zanger", "stem", "tune", "theme", "thema", "tema",
    "right", "rh", "rechts", "rechte", "droite", "derecha", "destra", "jobb",
    "rechterhand", "upper", "treble",
};

// Words that name what goes with it.
const char *const AGAINST_WORDS[] = {
    "chord", "chords", "akkord", "akkorde", "akkordok", "akkoorden", "accord", "accords",
    "accordi", "acorde", "acordes", "rhythm*", "rythm*", "ritm*", "comp", "comping",
    "arp", "arps", "arpeg*", "arpegg*", "bass", "basses", "bassline", "basse", "basso",
    "bajo", "bas", "basszus", "pad", "pads", "string", "strings", "streicher", "backing",
    "background", "backup", "harmony", "harmonie", "harmonies", "armonia", "accomp*",
    "acomp*", "accompagn*", "begleit*", "kiseret", "begeleid*", "acc", "left", "lh",
    "links", "linke", "gauche", "izquierda", "sinistra", "bal", "linkerhand", "lower",
    "drum", "drums", "perc*", "schlagzeug", "batterie", "bateria", "batteria", "dob",
    "dobok", "slagwerk",
};

bool word_in(const std::string &word, const char *const *list, size_t count) {
  for (size_t i = 0; i < count; i++) {
    const char *w = list[i];
    size_t n = 0;
    while (w[n] != '\0' && w[n] != '*')
      n++;
    if (w[n] == '*' ? word.compare(0, n, w, n) == 0 && word.size() >= n
                    : word.size() == n && word.compare(0, n, w, n) == 0)
      return true;
  }
  return false;
}

// ----- Music -----

// The first program change of every channel by time, -1 where none.
void first_programs(const Song &song, int program[16]) {
  uint64_t when[16] = {};
  for (int c = 0; c < 16; c++)
    program[c] = -1;
  for (const ChannelEvent &e : song.events)
    if (e.kind == 0xC0 && (program[e.channel] < 0 || e.tick < when[e.channel])) {
      program[e.channel] = e.data1;
      when[e.channel] = e.tick;
    }
}

void set_family(int program, double *f) {
  // No program change: the General MIDI default, a piano.
  int p = program < 0 ? 0 : program;
  bool lead = (p >= 56 && p <= 87 && p != 58 && p != 61) || p == 40 || p == 41 ||
              p == 52 || p == 53 || p == 54 || p == 22 || p == 105 || p == 109 ||
              p == 110 || p == 111;
  bool bass = (p >= 32 && p <= 39) || p == 43 || p == 58;
  bool pad = (p >= 48 && p <= 51) || (p >= 88 && p <= 95) || p == 44 || p == 61;
  bool guitar = p >= 24 && p <= 31;
  bool effects = p >= 112 && p != 114;
  f[F_LEAD] = lead;
  f[F_BASS] = bass;
  f[F_PAD] = pad;
  f[F_GUITAR] = guitar;
  f[F_EFFECTS] = effects;
}

void measure_onsets(const Note *first, const Note *last, const Window &window, double *f,
                    TuneOwn &own) {
  size_t onsets = 0, single = 0, chords = 0, notes = 0;
  double sounding_until = -1e300, velocity = 0.0;
  double lo = 0.0, hi = -1e300, covered = 0.0;
  own.first = 1e300;
  own.last = -1e300;
  for (const Note *n = first; n != last;) {
    if (n->start < window.from || n->start >= window.to) {
      n++;
      continue;
    }
    // The notes that start at this tick.
    // The notes that start at this tick; the same note in other octaves
    // is still one note of a line, not a chord.
    const Note *g = n;
    size_t count = 0;
    bool chord = false;
    double end = n->end;
    for (; g != last && g->tick == n->tick; g++) {
      if (g->start < window.from || g->start >= window.to)
        continue;
      count++;
      chord = chord || g->key % 12 != n->key % 12;
      velocity += g->velocity;
      end = std::max(end, g->end);
    }
    onsets++;
    notes += count;
    if (chord)
      chords++;
    else if (n->start >= sounding_until - OVERLAP)
      single++;
    sounding_until = std::max(sounding_until, end);
    if (n->start > hi) {
      if (hi > lo)
        covered += hi - lo;
      lo = n->start;
      hi = end;
    } else {
      hi = std::max(hi, end);
    }
    own.first = std::min(own.first, n->start);
    own.last = std::max(own.last, end);
    n = g;
  }
  if (hi > lo)
    covered += hi - lo;
  own.covered = covered;
  own.velocity = notes > 0 ? velocity / (double)notes : 0.0;
  f[F_SINGLE] = onsets > 0 ? (double)single / (double)onsets : 0.0;
  f[F_CHORDS] = onsets > 0 ? (double)chords / (double)onsets : 0.0;
}

// A gap between onsets in thirds of an octave from 20 ms (the nearest
// third of log2(gap / 0.02) by frexp, not log2), 0 to bins - 1.
size_t gap_bin(double gap, int bins) {
  if (gap <= 0.02)
    return 0;
  int e;
  double m = 2.0 * frexp(gap / 0.02, &e);  // 1 <= m < 2, gap / 0.02 = m 2^(e-1)
  int bin = 3 * (e - 1) + (m >= 1.122462) + (m >= 1.414214) + (m >= 1.781797);
  return (size_t)std::min(bin, bins - 1);
}

void measure_line(const Note *first, const Line &line, double *f, TuneOwn &own) {
  const std::vector<LineNote> &l = line.notes;
  size_t n = l.size();
  own.line = n;
  if (n == 0)
    return;
  enum { PERIODS = 9, BINS = 40 };
  size_t steps = 0, leaps = 0, repeats = 0, same[PERIODS] = {}, bins[BINS] = {};
  double keys = 0.0, legato = 0.0;
  for (size_t i = 0; i < n; i++) {
    keys += l[i].key;
    if (i == 0)
      continue;
    int move = l[i].key - l[i - 1].key;
    int size = move < 0 ? -move : move;
    steps += size == 1 || size == 2;
    leaps += size >= 5;
    repeats += size == 0;
    for (size_t p = 2; p < PERIODS && p <= i; p++)
      same[p] += l[i].key == l[i - p].key;
    double gap = l[i].start - l[i - 1].start;
    bins[gap_bin(gap, BINS)]++;
    // How long the note before was written to sound, against the gap.
    double held = first[l[i - 1].source].end - l[i - 1].start;
    legato += gap > 0.0 ? std::min(held / gap, 1.0) : 1.0;
  }
  double moves = (double)(n > 1 ? n - 1 : 1);
  f[F_STEPS] = (double)steps / moves;
  f[F_LEAPS] = (double)leaps / moves;
  f[F_REPEATS] = (double)repeats / moves;
  double pattern = 0.0;
  for (size_t p = 2; p < PERIODS && p < n; p++)
    pattern = std::max(pattern, (double)same[p] / (double)(n - p));
  f[F_PATTERN] = pattern;
  f[F_RHYTHM] = n > 1 ? (double)*std::max_element(bins, bins + BINS) / moves : 1.0;
  f[F_LEGATO] = n > 1 ? legato / moves : 1.0;
  own.key = keys / (double)n;
  own.density = own.covered > 0.0 ? (double)n / own.covered : 0.0;
}

// Which channels the words of each track speak for: a track's names count
// for a channel when at least nine in ten of its notes are on it.
void track_words(const Song &song, const std::vector<Note> &notes, const Window &window,
                 unsigned words[16]) {
  size_t tracks = song.track_names.size();
  std::vector<uint32_t> count(tracks * 17, 0);
  for (const Note &n : notes)
    if (n.track < tracks && n.start >= window.from && n.start < window.to) {
      count[(size_t)n.track * 17 + n.channel]++;
      count[(size_t)n.track * 17 + 16]++;
    }
  for (size_t t = 0; t < tracks; t++) {
    uint32_t all = count[t * 17 + 16];
    if (all == 0)
      continue;
    unsigned w = name_words(song.track_names[t]);
    if (t < song.track_instruments.size())
      w |= name_words(song.track_instruments[t]);
    for (int c = 0; c < 16; c++)
      if ((uint64_t)count[t * 17 + (size_t)c] * 10 >= (uint64_t)all * 9)
        words[c] |= w;
  }
}

// The channel the lyrics are sung on: the one with most lyrics on the
// ticks its notes start, when there are at least 8 lyrics and half of
// them fall on its notes. 0 for none.
int sung_channel(const Song &song, const std::vector<Note> &notes, const Window &window) {
  if (song.lyrics.size() < 8)
    return 0;
  std::vector<uint64_t> lyrics(song.lyrics);
  std::sort(lyrics.begin(), lyrics.end());
  size_t on[16] = {};
  // pair_notes' order: by channel, then tick.
  size_t at = 0;
  int channel = -1;
  for (const Note &n : notes) {
    if (n.channel != channel) {
      channel = n.channel;
      at = 0;
    }
    if (n.start < window.from || n.start >= window.to)
      continue;
    while (at < lyrics.size() && lyrics[at] < n.tick)
      at++;
    while (at < lyrics.size() && lyrics[at] == n.tick) {
      on[n.channel]++;
      at++;
    }
  }
  int best = 0;
  for (int c = 0; c < 16; c++)
    if (c + 1 != DRUMS && on[c] * 2 >= lyrics.size() && (best == 0 || on[c] > on[best - 1]))
      best = c + 1;
  return best;
}

double music_logit(const double *f) {
  double z = tune_model::BIAS;
  for (int i = 0; i < TUNE_FEATURES; i++)
    z += tune_model::WEIGHT[i] * (f[i] - tune_model::MEAN[i]) / tune_model::SCALE[i];
  return z;
}

}  // namespace

unsigned name_words(const std::string &name) {
  std::string plain = plain_words(name);
  unsigned w = 0;
  size_t at = 0;
  while (at < plain.size()) {
    size_t end = plain.find(' ', at);
    if (end == std::string::npos)
      end = plain.size();
    if (end > at) {
      std::string word = plain.substr(at, end - at);
      if (word_in(word, FOR_WORDS, sizeof FOR_WORDS / sizeof *FOR_WORDS))
        w |= WORDS_FOR;
      if (word_in(word, AGAINST_WORDS, sizeof AGAINST_WORDS / sizeof *AGAINST_WORDS))
        w |= WORDS_AGAINST;
    }
    at = end + 1;
  }
  return w;
}

TuneChannel measure_channel(int channel, const Note *first, const Note *last, const Line &line,
                            const Window &window, int program) {
  TuneChannel t;
  t.channel = channel;
  measure_onsets(first, last, window, t.features, t.own);
  measure_line(first, line, t.features, t.own);
  set_family(program, t.features);
  return t;
}

void score_channels(std::vector<TuneChannel> &channels, const Song &song,
                    const std::vector<Note> &notes, const Window &window) {
  if (channels.empty())
    return;
  unsigned words[16] = {};
  track_words(song, notes, window, words);
  int sung = sung_channel(song, notes, window);
  // Against the other channels.
  double from = 1e300, to = -1e300, key = 0.0, velocity = 0.0, density = 0.0;
  size_t busiest = 0;
  for (const TuneChannel &t : channels) {
    from = std::min(from, t.own.first);
    to = std::max(to, t.own.last);
    key += t.own.key;
    velocity += t.own.velocity;
    density += log2(std::max(t.own.density, 1e-3));
    busiest = std::max(busiest, t.own.line);
  }
  double k = (double)channels.size();
  key /= k;
  velocity /= k;
  density /= k;
  for (TuneChannel &t : channels) {
    double *f = t.features;
    const TuneOwn &o = t.own;
    f[F_COVERAGE] = to > from ? o.covered / (to - from) : 1.0;
    f[F_REGISTER] = (o.key - key) / 12.0;
    double below = 0.0;
    for (const TuneChannel &other : channels)
      below += other.own.key < o.key ? 1.0 : other.own.key == o.key ? 0.5 : 0.0;
    f[F_RANK] = channels.size() > 1 ? (below - 0.5) / (k - 1.0) : 0.5;
    f[F_LOUDNESS] = (o.velocity - velocity) / 32.0;
    f[F_DENSITY] = log2(std::max(o.density, 1e-3)) - density;
    f[F_BUSY] = log2((double)o.line / (double)busiest);
  }
  for (TuneChannel &t : channels) {
    t.words = words[t.channel - 1] | (t.channel == sung ? WORDS_SUNG : 0u);
    t.music = music_logit(t.features);
    t.logit = t.music;
    unsigned w = t.words;
    // Words speak for a channel whose music does not clearly disagree:
    // mostly single notes, and a line the model finds at all likely.
    bool played_alone = t.features[F_SINGLE] >= tune_model::WORDS_NEED_SINGLE &&
                        t.music >= tune_model::WORDS_NEED_MUSIC;
    if ((w & WORDS_FOR) && !(w & WORDS_AGAINST) && played_alone)
      t.logit += tune_model::FOR_WEIGHT;
    if ((w & WORDS_AGAINST) && !(w & WORDS_FOR))
      t.logit -= tune_model::AGAINST_WEIGHT;
    if ((w & WORDS_SUNG) && played_alone)
      t.logit += tune_model::SUNG_WEIGHT;
    t.score = (int)lround(100.0 / (1.0 + exp(-t.logit)));
  }
}

std::vector<TuneChannel> tune_channels(const Song &song, const std::vector<Note> &notes,
                                       const Window &window) {
  std::vector<TuneChannel> out;
  int programs[16];
  first_programs(song, programs);
  const Note *all = notes.data(), *end = notes.data() + notes.size();
  for (int ch = 1; ch <= 16; ch++) {
    if (ch == DRUMS)
      continue;
    const Note *first = std::lower_bound(all, end, ch - 1, [](const Note &n, int c) { return n.channel < c; });
    const Note *last = std::upper_bound(first, end, ch - 1, [](int c, const Note &n) { return c < n.channel; });
    Line line = extract_line(first, last, window);
    if (!line.notes.empty())
      out.push_back(measure_channel(ch, first, last, line, window, programs[ch - 1]));
  }
  score_channels(out, song, notes, window);
  return out;
}

int best_tune(const std::vector<TuneChannel> &channels) {
  int pick = 0, best = -1;
  for (const TuneChannel &t : channels)
    if (t.score > best || (t.score == best && t.channel < pick)) {
      pick = t.channel;
      best = t.score;
    }
  return pick;
}

}  // namespace prep
