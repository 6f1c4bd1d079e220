#include "tune.h"

#include <math.h>

#include <algorithm>
#include <utility>

#include "tempo.h"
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
// Hungarian, Dutch and the Latin of part books; a trailing '*' matches
// any ending.
const char *const FOR_WORDS[] = {
    "melod*", "lead", "leads", "solo", "soli", "solist*", "soloist", "szolo", "vocal*",
    "vox", "voice", "voix", "voce", "voz", "stimme", "hauptstimme", "oberstimme",
    "singstimme", "gesang", "sing", "singer", "sanger", "canto", "chant", "cantante",
    "enek", "enekhang", "dallam*", "zang", "zanger", "stem", "tune", "theme", "thema", "tema",
    "right", "rh", "rechts", "rechte", "droite", "derecha", "destra", "jobb",
    "rechterhand", "upper", "treble",
    // A choir's or a consort's top voice.
    "soprano", "soprani", "sopran", "sopraan", "descant", "discant*", "cantus", "superius",
    "dessus",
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
    // The notes that start at this tick; the same note in other octaves
    // is still one note of a line, not a chord, and so is a power chord
    // (a note with its fifth, in any octaves), as a distorted guitar
    // plays a line.
    const Note *g = n;
    int low = n->key;
    for (; g != last && g->tick == n->tick; g++)
      if (g->start >= window.from && g->start < window.to)
        low = std::min(low, (int)g->key);
    size_t count = 0;
    bool chord = false;
    double end = n->end;
    for (g = n; g != last && g->tick == n->tick; g++) {
      if (g->start < window.from || g->start >= window.to)
        continue;
      count++;
      int interval = (g->key - low) % 12;
      chord = chord || (interval != 0 && interval != 7);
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
  size_t steps = 0, leaps = 0, repeats = 0, same[PERIODS] = {}, bins[BINS] = {}, classes[12] = {};
  double keys = 0.0, legato = 0.0;
  for (size_t i = 0; i < n; i++) {
    keys += l[i].key;
    classes[l[i].key % 12]++;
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
  own.common = (double)*std::max_element(classes, classes + 12) / (double)n;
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
// ticks its notes start, when the lyrics fall on at least 8 ticks and
// half of those are ticks its notes start on. The words of a karaoke file
// are its text events; other files' text events are titles, dynamics,
// tempo marks and chord names, which fall on whatever plays on the beat.
// Lyrics at one tick count once: a syllable is sung on one note, and
// a header of several lines, or a syllable both as lyric and text, is
// not many. Only those in the window count, as only its notes do. 0 for
// none.
int sung_channel(const Song &song, const std::vector<Note> &notes, const Window &window) {
  std::vector<uint64_t> lyrics(song.lyrics);
  if (song.karaoke)
    lyrics.insert(lyrics.end(), song.texts.begin(), song.texts.end());
  std::sort(lyrics.begin(), lyrics.end());
  lyrics.erase(std::unique(lyrics.begin(), lyrics.end()), lyrics.end());
  const TempoMap tempo(song.division, song.tempos);
  size_t hint = 0;
  lyrics.erase(std::remove_if(lyrics.begin(), lyrics.end(),
                              [&](uint64_t tick) {
                                const double t = tempo.seconds(tick, &hint);
                                return t < window.from || t >= window.to;
                              }),
               lyrics.end());
  if (lyrics.size() < 8)
    return 0;
  size_t on[16] = {}, starts[16] = {};  // lyric ticks on its starts; its start ticks
  // pair_notes' order: by channel, then tick.
  size_t at = 0;
  int channel = -1;
  uint64_t last = 0;
  for (const Note &n : notes) {
    if (n.channel != channel) {
      channel = n.channel;
      at = 0;
    }
    if (n.start < window.from || n.start >= window.to)
      continue;
    if (starts[n.channel] == 0 || n.tick != last)
      starts[n.channel]++;
    last = n.tick;
    while (at < lyrics.size() && lyrics[at] < n.tick)
      at++;
    while (at < lyrics.size() && lyrics[at] == n.tick) {
      on[n.channel]++;
      at++;
    }
  }
  // Of channels that catch as many, the one whose notes carry them more
  // often: a voice, not the chords struck with each of its syllables and
  // between them.
  int best = 0;
  for (int c = 0; c < 16; c++) {
    if (c + 1 == DRUMS || on[c] * 2 < lyrics.size())
      continue;
    const int b = best - 1;
    if (best == 0 || on[c] > on[b] || (on[c] == on[b] && on[c] * starts[b] > on[b] * starts[c]))
      best = c + 1;
  }
  return best;
}

double music_logit(const double *f) {
  double z = tune_model::BIAS;
  for (int i = 0; i < TUNE_FEATURES; i++)
    z += tune_model::WEIGHT[i] * (f[i] - tune_model::MEAN[i]) / tune_model::SCALE[i];
  return z;
}

// A line that keeps to one pitch class (an ostinato, a pedal) is not
// the tune: from a share of CLOSE on its commonest pitch class the music's
// log-odds lose up to OSTINATO, all of it from ONE_PITCH. Melodies keep
// well under: a tune's commonest pitch class takes a fifth to a third of
// its notes.
const double CLOSE = 0.45, ONE_PITCH = 0.75, OSTINATO = 6.0;
// A line of fewer notes than this is too short to call an ostinato (a
// beginner's piece may keep to one note).
const size_t OSTINATO_NOTES = 12;

// Keeps a harmony's music under the line it harmonises (below).
void keep_harmonies_under(std::vector<TuneChannel> &channels);

// Words speak for a channel whose music does not clearly disagree:
// mostly single notes, and a line the model finds at all likely.
bool words_speak(const TuneChannel &t) {
  return t.features[F_SINGLE] >= tune_model::WORDS_NEED_SINGLE &&
         t.music >= tune_model::WORDS_NEED_MUSIC;
}

// Whether the words name a channel the tune: a name for it and none
// against it, or the lyrics, where they speak for it.
bool named_tune(const TuneChannel &t) {
  return words_speak(t) &&
         (((t.words & WORDS_FOR) && !(t.words & WORDS_AGAINST)) || (t.words & WORDS_SUNG));
}

// Sets the measured channels against each other and gives each its
// log-odds: the music's, then the words (the WORDS_ bits already set).
void relate(std::vector<TuneChannel> &channels) {
  if (channels.empty())
    return;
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
    t.music = music_logit(t.features);
    if (t.own.line >= OSTINATO_NOTES)
      t.music -= OSTINATO * std::min(1.0, std::max(0.0, (t.own.common - CLOSE) / (ONE_PITCH - CLOSE)));
  }
  keep_harmonies_under(channels);
  for (TuneChannel &t : channels) {
    t.logit = t.music;
    unsigned w = t.words;
    bool played_alone = words_speak(t);
    if ((w & WORDS_FOR) && !(w & WORDS_AGAINST) && played_alone)
      t.logit += tune_model::FOR_WEIGHT;
    if ((w & WORDS_AGAINST) && !(w & WORDS_FOR))
      t.logit -= tune_model::AGAINST_WEIGHT;
    if ((w & WORDS_SUNG) && played_alone)
      t.logit += tune_model::SUNG_WEIGHT;
  }
}

// ----- Copies -----

// Only a channel at least as likely the tune as not over the whole piece
// (log-odds WHOLE or more) carries it anywhere (follow_tune).
const double WHOLE = 0.0;

// Onsets closer than this (seconds) are at one time; copies are looked
// for up to MAX_LAG later, in bins of LAG_BIN.
const double AT_ONCE = 0.01, LAG_BIN = 0.02, MAX_LAG = 1.0;
// A line copies another when at least COPIED of its notes repeat the
// other's (DOUBLED for a copy at the same time: chords under a tune share
// many of its pitch classes); a copy at a delay of ECHO or more is an
// echo, when it also repeats at least COPIED of the other's notes where
// it plays: a tune sung on the chord tones a guitar strikes every eighth
// repeats a note the guitar struck a moment before, but leaves most of
// the guitar's notes unrepeated. A line too short to call an ostinato, or
// one close to it, is too plain to tell a copy by.
const double COPIED = 0.6, DOUBLED = 0.8, ECHO = 0.05;
// Copies are looked for among the channels that score highest.
const size_t COPY_CANDIDATES = 4;

struct Copy {
  double share = 0.0;  // of b's notes that repeat a note of a
  double lag = 0.0;    // seconds b comes after a
};

// How much line b repeats line a: at the delay (0 to MAX_LAG) where most
// of b's notes start as a note of a of the same pitch class started that
// much earlier.
Copy copy_share(const std::vector<LineNote> &a, const std::vector<LineNote> &b) {
  enum { BINS = 52 };
  size_t hist[BINS] = {};
  size_t from = 0;
  for (const LineNote &n : b) {
    while (from < a.size() && a[from].start < n.start - MAX_LAG - AT_ONCE)
      from++;
    for (size_t j = from; j < a.size() && a[j].start <= n.start + AT_ONCE; j++) {
      if ((a[j].key - n.key) % 12 != 0)
        continue;
      // The nearest bin (the lag is not negative; no lround in this loop).
      size_t bin = (size_t)(std::max(0.0, n.start - a[j].start) / LAG_BIN + 0.5);
      if (bin < BINS)
        hist[bin]++;
    }
  }
  Copy c;
  if (b.empty())
    return c;
  // A fixed delay may fall across two bins.
  for (size_t i = 0; i + 1 < BINS; i++) {
    double share = (double)(hist[i] + hist[i + 1]) / (double)b.size();
    size_t peak = hist[i + 1] > hist[i] ? i + 1 : i;
    if (share > c.share) {
      c.share = std::min(1.0, share);
      c.lag = (double)peak * LAG_BIN;
    }
  }
  return c;
}

// The share of a's notes, from b's first note to its last less `lag`,
// that b repeats `lag` later (give or take a bin and a moment).
double repeated_share(const std::vector<LineNote> &a, const std::vector<LineNote> &b, double lag) {
  if (a.empty() || b.empty())
    return 0.0;
  const double near = LAG_BIN + AT_ONCE;
  const double from = b.front().start - lag - near, to = b.back().start - lag + near;
  size_t in = 0, repeated = 0, j = 0;
  for (const LineNote &n : a) {
    if (n.start < from || n.start > to)
      continue;
    in++;
    while (j < b.size() && b[j].start < n.start + lag - near)
      j++;
    for (size_t k = j; k < b.size() && b[k].start <= n.start + lag + near; k++)
      if ((b[k].key - n.key) % 12 == 0) {
        repeated++;
        break;
      }
  }
  return in > 0 ? (double)repeated / (double)in : 0.0;
}

// Accompaniment under a solo: a line of single notes (LEAD_SINGLE of its
// onsets or more, hardly a chord, through LEAD_COVERS of the piece or
// more, no more than an octave under the other) is the tune over a
// channel that strikes chords (ACCOMPANIES of its onsets or more), plays
// at least BUSIER times as many notes a second and keeps a steadier
// rhythm (more of its gaps the commonest one): chords and runs around a
// sparser solo are its accompaniment, whatever plays the solo (a cello, a
// singer, or an instrument never set). A tune harmonised in chords over a
// slow line has the tune's rhythm, less steady than the slow line's.
const double LEAD_SINGLE = 0.85, LEAD_CHORDS = 0.05, LEAD_COVERS = 0.5, ACCOMPANIES = 0.15,
             BUSIER = 1.5;

void keep_under_leads(std::vector<TuneChannel> &channels) {
  for (const TuneChannel &lead : channels) {
    const double *l = lead.features;
    if (l[F_SINGLE] < LEAD_SINGLE || l[F_CHORDS] > LEAD_CHORDS || l[F_COVERAGE] < LEAD_COVERS)
      continue;
    for (TuneChannel &busy : channels)
      if (&busy != &lead && busy.features[F_CHORDS] >= ACCOMPANIES &&
          busy.features[F_RHYTHM] > l[F_RHYTHM] &&
          busy.own.density >= BUSIER * lead.own.density && lead.own.key >= busy.own.key - 12.0 &&
          busy.logit > lead.logit - 0.01)
        busy.logit = lead.logit - 0.01;
  }
}

// A harmony under a line: a line of single notes (LEAD_SINGLE of its
// onsets) is the tune over another that moves with it, a third or a
// sixth under it: HARMONISED of the other's notes start with one of its
// own that far above (or that and octaves), and as many of its notes start
// with one of the other's. Of two lines in thirds the upper is heard as
// the tune.
const double HARMONISED = 0.6;

// Whether HARMONISED or more of b's notes start with a note of a (with
// `third`, with one a third or a sixth above, or that and octaves). It
// stops as soon as the share is reached, or out of reach.
bool start_with(const std::vector<LineNote> &a, const std::vector<LineNote> &b, bool third) {
  // The fewest notes whose share, need / size, reaches HARMONISED: ceil
  // gives it up to the rounding of the product, which the loops settle.
  const double size = (double)b.size();
  size_t need = (size_t)ceil(HARMONISED * size);
  while (need > 0 && (double)(need - 1) / size >= HARMONISED)
    need--;
  while ((double)need / size < HARMONISED)
    need++;
  size_t got = 0, from = 0;
  for (size_t i = 0; i < b.size() && got < need && got + (b.size() - i) >= need; i++) {
    const LineNote &n = b[i];
    while (from < a.size() && a[from].start < n.start - LAG_BIN)
      from++;
    bool hit = false;
    for (size_t j = from; j < a.size() && a[j].start <= n.start + LAG_BIN && !hit; j++) {
      const int up = a[j].key - n.key;
      hit = !third || (up > 0 && (up % 12 == 3 || up % 12 == 4 || up % 12 == 8 || up % 12 == 9));
    }
    got += hit;
  }
  return b.size() > 0 && got >= need;
}

void keep_harmonies_under(std::vector<TuneChannel> &channels) {
  for (TuneChannel &b : channels)
    for (const TuneChannel &a : channels)
      if (&a != &b && b.music > a.music - 0.01 && b.line.size() >= OSTINATO_NOTES &&
          a.features[F_SINGLE] >= LEAD_SINGLE && start_with(a.line, b.line, true) &&
          start_with(b.line, a.line, false))
        b.music = a.music - 0.01;
}

// Marks each of the best scoring channels that repeats another's notes
// (an echo of it, or a doubling of part of it) and keeps it under the
// channel it copies.
void mark_copies(std::vector<TuneChannel> &channels) {
  std::vector<size_t> best;
  for (size_t i = 0; i < channels.size(); i++)
    if (!channels[i].line.empty())
      best.push_back(i);
  std::sort(best.begin(), best.end(), [&](size_t a, size_t b) {
    return channels[a].logit > channels[b].logit;
  });
  if (best.size() > COPY_CANDIDATES)
    best.resize(COPY_CANDIDATES);
  for (size_t ia : best)
    for (size_t ib : best) {
      TuneChannel &a = channels[ia], &b = channels[ib];
      if (ia == ib || b.copy_of != 0 || a.copy_of == b.channel || b.line.size() < OSTINATO_NOTES ||
          b.own.common >= CLOSE)
        continue;
      // A copy matters where it would beat its original or carry the tune
      // somewhere (follow_tune); else it is not looked for.
      if (b.logit < a.logit - 0.01 && b.logit < WHOLE)
        continue;
      Copy ab = copy_share(a.line, b.line);
      if (ab.share < COPIED)
        continue;
      Copy ba = copy_share(b.line, a.line);
      bool echo = ab.lag >= ECHO && (ab.share > ba.share || b.own.first > a.own.first) &&
                  repeated_share(a.line, b.line, ab.lag) >= COPIED;
      // Doubling at the same time: b's notes are mostly a's, and a plays
      // clearly more than b doubles.
      bool doubles = ab.lag < ECHO && ab.share >= DOUBLED && ab.share > ba.share + 0.1;
      if (echo || doubles)
        b.copy_of = a.channel;
    }
  // A copy never beats what it copies (nor a copy of a copy).
  for (size_t round = 0; round < best.size(); round++)
    for (TuneChannel &b : channels)
      if (b.copy_of != 0)
        for (const TuneChannel &a : channels)
          if (a.channel == b.copy_of)
            b.logit = std::min(b.logit, a.logit - 0.01);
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
  t.program = program;
  return t;
}

void score_channels(std::vector<TuneChannel> &channels, const Song &song,
                    const std::vector<Note> &notes, const Window &window) {
  if (channels.empty())
    return;
  unsigned words[16] = {};
  track_words(song, notes, window, words);
  int sung = sung_channel(song, notes, window);
  for (TuneChannel &t : channels)
    t.words = words[t.channel - 1] | (t.channel == sung ? WORDS_SUNG : 0u);
  relate(channels);
  keep_under_leads(channels);
  mark_copies(channels);
  for (TuneChannel &t : channels)
    t.score = (int)lround(100.0 / (1.0 + exp(-t.logit)));
}

std::vector<TuneChannel> tune_channels(const Song &song, const std::vector<Note> &notes,
                                       const Window &window) {
  std::vector<TuneChannel> out;
  int programs[16];
  first_programs(song, programs);
  for (int ch = 1; ch <= 16; ch++) {
    if (ch == DRUMS)
      continue;
    const Span span = channel_notes(notes, ch);
    const Note *first = span.first, *last = span.last;
    Line line = extract_line(first, last, window);
    if (!line.notes.empty()) {
      out.push_back(measure_channel(ch, first, last, line, window, programs[ch - 1]));
      out.back().line = std::move(line.notes);
    }
  }
  score_channels(out, song, notes, window);
  return out;
}

int best_tune(const std::vector<TuneChannel> &channels) {
  const TuneChannel *best = nullptr;
  for (const TuneChannel &t : channels)
    if (best == nullptr || t.score > best->score ||
        (t.score == best->score && t.logit > best->logit))
      best = &t;
  return best != nullptr ? best->channel : 0;
}

namespace {

// ----- Following the tune -----

// The piece is scored SEGMENT seconds at a time, from its first note; a
// segment's log-odds count up to CLIP either way, and a channel silent in
// it counts -CLIP.
const double SEGMENT = 5.0, CLIP = 8.0;
// A piece longer than LONGEST seconds (a day) is not followed: its
// segments would take memory in proportion to its length whatever its
// notes, and a damaged file of a few notes may span years.
const double LONGEST = 86400.0;
// Another channel than the best of the whole may carry the tune in a
// segment where that one sounds in less than SILENT of it, when the other
// is likely the tune there (log-odds HELD or more, a chance of 73%); or
// where the best is clearly accompaniment (log-odds ACCOMPANIMENT or
// less) and the other is clearly the tune (CLEAR or more) and scores GAP
// more. A copy of another channel never carries it.
const double SILENT = 0.25, HELD = 1.0, ACCOMPANIMENT = -1.0, GAP = 4.0, CLEAR = 2.0;
// What a change of channel costs, in log-odds: a short excursion away from
// the best channel and back costs twice. Between the best and the lines
// that take turns with it (the reliefs below, and the others that may
// carry the tune and take turns with the best), leaving one that sounds in
// less than SILENT of the segment costs SWITCH_SILENT: lines that trade
// phrases hand over where one stops, and a phrase may be shorter than two
// segments.
const double SWITCH = 5.0, SWITCH_SILENT = 2.5;
// Lines that take turns: the runners-up (the next most likely channels
// over the whole piece, each of log-odds RELIEF_FLOOR or more, the least
// of them RELIEF_LEAD above every other) may also carry the tune where the
// best is silent with log-odds RELIEF_HELD or more, when each takes turns
// with the best and with the others: it sounds alone for FILLS_RESTS of
// its time or more, and the other alone for TAKES_TURNS of its own (or
// as large a share of their notes starts alone). An accompaniment plays
// on under the tune; a line that answers it does not, nor do lines that
// hand the tune on from one to the next.
const double RELIEF_FLOOR = -1.0, RELIEF_LEAD = 1.0, RELIEF_HELD = -1.0, FILLS_RESTS = 0.3,
             TAKES_TURNS = 0.4;
// A handover that leaves the tune silent for GAP_FILLED seconds or more,
// while a third line plays through FILLED of that time, passes through
// that line (a relay of three instruments) when it may carry the tune in
// the segment there and sounds where the path is silent for RELAY_ALONE
// of its time or more (an accompaniment plays under the tune). A rest of
// GAP_FILLED or more inside a part of the path passes through a line that
// takes turns with the best and plays through FILLED of it.
const double GAP_FILLED = 2.0, FILLED = 0.75, RELAY_ALONE = 0.5;
const double NONE = -1e18;

// A channel's first note starting after `t`, or nullptr.
const Note *first_onset(const std::vector<Note> &notes, int channel, double t) {
  const Span span = channel_notes(notes, channel);
  const Note *n = std::upper_bound(span.first, span.last, t,
                                   [](double at, const Note &x) { return at < x.start; });
  return n != span.last ? n : nullptr;
}

// A channel's last note starting in [from, to), or nullptr.
const Note *last_onset(const std::vector<Note> &notes, int channel, double from, double to) {
  const Span span = channel_notes(notes, channel);
  const Note *n = std::lower_bound(span.first, span.last, to,
                                   [](const Note &x, double at) { return x.start < at; });
  return n != span.first && (n - 1)->start >= from ? n - 1 : nullptr;
}

// Adds [a, b) to intervals in order, merged; a starts no earlier than
// the last one.
void add_span(std::vector<std::pair<double, double>> &out, double a, double b) {
  if (!out.empty() && a <= out.back().second)
    out.back().second = std::max(out.back().second, b);
  else
    out.push_back({a, b});
}

// The time a channel sounds in the window, as intervals in order, merged.
std::vector<std::pair<double, double>> sounding(const std::vector<Note> &notes, int channel,
                                                const Window &window) {
  std::vector<std::pair<double, double>> out;
  const Span span = channel_notes(notes, channel);
  for (const Note *n = span.first; n != span.last; n++) {
    const double a = std::max(n->start, window.from), b = std::min(n->end, window.to);
    if (b > a)
      add_span(out, a, b);
  }
  return out;
}

double sounding_time(const std::vector<std::pair<double, double>> &spans) {
  double t = 0.0;
  for (const auto &s : spans)
    t += s.second - s.first;
  return t;
}

// How long two sets of intervals in order sound at once.
double overlap_time(const std::vector<std::pair<double, double>> &a,
                    const std::vector<std::pair<double, double>> &b) {
  double both = 0.0;
  for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
    both += std::max(0.0, std::min(a[i].second, b[j].second) - std::max(a[i].first, b[j].first));
    if (a[i].second < b[j].second)
      i++;
    else
      j++;
  }
  return both;
}

// Each channel's sound in the window (see sounding), measured when it is
// first asked for, once.
class Sounds {
public:
  Sounds(const std::vector<TuneChannel> &channels, const std::vector<Note> &notes,
         const Window &window)
      : channels_(channels), notes_(notes), window_(window), spans_(channels.size()),
        measured_(channels.size(), 0) {}

  // The sound of channels[i].
  const std::vector<std::pair<double, double>> &of(size_t i) {
    if (!measured_[i]) {
      spans_[i] = sounding(notes_, channels_[i].channel, window_);
      measured_[i] = 1;
    }
    return spans_[i];
  }

  // The share of channels[i]'s notes starting in the window that start
  // where channels[j] is silent; 0 for none.
  double struck_alone(size_t i, size_t j) {
    const auto &other = of(j);
    const Span span = channel_notes(notes_, channels_[i].channel);
    size_t struck = 0, alone = 0, k = 0;
    for (const Note *n = span.first; n != span.last; n++) {
      if (n->start < window_.from || n->start >= window_.to)
        continue;
      struck++;
      while (k < other.size() && other[k].second <= n->start)
        k++;
      alone += k == other.size() || n->start < other[k].first;
    }
    return struck > 0 ? (double)alone / (double)struck : 0.0;
  }

private:
  const std::vector<TuneChannel> &channels_;
  const std::vector<Note> &notes_;
  const Window window_;
  std::vector<std::vector<std::pair<double, double>>> spans_;
  std::vector<char> measured_;
};

// Whether channels[b], a relief, takes turns with channels[a] (see
// RELIEF_FLOOR): the relief sounds alone for FILLS_RESTS of its time or
// more, and the other alone for TAKES_TURNS of its own; or as large a
// share of their notes starts alone. A line of short notes (struck or
// plucked) that answers a sustained one sounds in little of its time, and
// a few notes it holds under the other fill most of it.
bool take_turns(Sounds &sounds, size_t a, size_t b) {
  const auto &sa = sounds.of(a), &sb = sounds.of(b);
  const double both = overlap_time(sa, sb);
  const double ta = sounding_time(sa), tb = sounding_time(sb);
  return tb > 0.0 &&
         (tb - both >= FILLS_RESTS * tb || sounds.struck_alone(b, a) >= FILLS_RESTS) &&
         (ta - both >= TAKES_TURNS * ta || sounds.struck_alone(a, b) >= TAKES_TURNS);
}

// A solo instrument: of the lead family (F_LEAD), but the wordless
// voices that back a song (Choir Aahs, Voice Oohs).
bool solo_instrument(const TuneChannel &t) {
  return t.features[F_LEAD] > 0.5 && t.program != 52 && t.program != 53;
}

// The channels other than the best that may carry the tune anywhere,
// marked by the channels' index: none that copies another; and where the
// words name the best the tune, only those they name too ("Melody 1",
// "Melody 2") or a solo instrument (a sax may take the chorus from a lead
// guitar): the file says where its tune is, and a keyboard, guitar, pad,
// bell or choir it does not name plays with it.
std::vector<char> carriers(const std::vector<TuneChannel> &channels, size_t best) {
  const bool named = named_tune(channels[best]);
  std::vector<char> out(channels.size(), 0);
  for (size_t i = 0; i < channels.size(); i++)
    out[i] = i != best && channels[i].copy_of == 0 &&
             (!named || named_tune(channels[i]) || solo_instrument(channels[i]));
  return out;
}

// The runners-up that may relieve the best channel (see RELIEF_FLOOR),
// marked by the channels' index; none marked for none. A line that may
// not carry the tune ends them, as one that does not take turns does.
std::vector<char> relief_lines(const std::vector<TuneChannel> &channels, size_t best,
                               const std::vector<char> &carries, Sounds &sounds) {
  const size_t k = channels.size();
  std::vector<size_t> order;
  for (size_t i = 0; i < k; i++)
    if (i != best && channels[i].copy_of == 0)
      order.push_back(i);
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return channels[a].logit != channels[b].logit ? channels[a].logit > channels[b].logit : a < b;
  });
  // The longest run of the most likely that all take turns, ending where
  // the next is clearly less likely.
  size_t group = 0;
  for (size_t m = 0; m < order.size() && channels[order[m]].logit >= RELIEF_FLOOR; m++) {
    bool turns = carries[order[m]] && take_turns(sounds, best, order[m]);
    for (size_t j = 0; j < m && turns; j++)
      turns = take_turns(sounds, order[j], order[m]) && take_turns(sounds, order[m], order[j]);
    if (!turns)
      break;
    if (m + 1 == order.size() ||
        channels[order[m]].logit - channels[order[m + 1]].logit >= RELIEF_LEAD)
      group = m + 1;
  }
  std::vector<char> relief(k, 0);
  for (size_t j = 0; j < group; j++)
    relief[order[j]] = 1;
  return relief;
}

// The segments' log-odds of the best and of each carrier that may carry
// the tune there, NONE where it may not: [segment * channels + channel
// index]. `rests` marks, indexed alike, the channels that sound in less
// than SILENT of the segment.
std::vector<double> segment_scores(const std::vector<TuneChannel> &channels, size_t best,
                                   const std::vector<char> &carries,
                                   const std::vector<char> &relief,
                                   const std::vector<Note> &notes, const Window &window,
                                   double from, double to, size_t segments,
                                   std::vector<char> &rests) {
  const size_t k = channels.size();
  rests.assign(segments * k, 1);
  std::vector<const Note *> at(k), end(k);
  for (size_t i = 0; i < k; i++) {
    const Span span = channel_notes(notes, channels[i].channel);
    at[i] = span.first;
    end[i] = span.last;
  }
  std::vector<double> emit(segments * k, NONE);
  std::vector<TuneChannel> seg;
  std::vector<size_t> index;
  seg.reserve(k);
  index.reserve(k);
  for (size_t s = 0; s < segments; s++) {
    Window w{from + (double)s * SEGMENT, s + 1 == segments ? to : from + (double)(s + 1) * SEGMENT};
    w.to = std::min(w.to, window.to);
    seg.clear();
    index.clear();
    for (size_t i = 0; i < k; i++) {
      // A channel's notes start in order: its segment follows the last.
      const Note *a = at[i], *b;
      while (a != end[i] && a->start < w.from)
        a++;
      for (b = a; b != end[i] && b->start < w.to;)
        b++;
      at[i] = b;
      Line line = extract_line(a, b, w);
      if (line.notes.empty())
        continue;
      seg.push_back(measure_channel(channels[i].channel, a, b, line, w, -1));
      for (int f = F_LEAD; f <= F_EFFECTS; f++)
        seg.back().features[f] = channels[i].features[f];
      seg.back().words = channels[i].words;
      index.push_back(i);
    }
    relate(seg);
    double length = std::max(w.to - w.from, 1e-3), gz = -CLIP;
    for (size_t j = 0; j < seg.size(); j++) {
      rests[s * k + index[j]] = seg[j].own.covered < SILENT * length;
      if (index[j] == best)
        gz = std::max(-CLIP, std::min(CLIP, seg[j].logit));
    }
    const bool silent = rests[s * k + best];
    double *e = &emit[s * k];
    e[best] = gz;
    for (size_t j = 0; j < seg.size(); j++) {
      double z = seg[j].logit;
      size_t i = index[j];
      if (!carries[i])
        continue;  // never on the path
      if (channels[i].logit >= WHOLE &&
          ((silent && z >= HELD) || (z >= CLEAR && gz <= ACCOMPANIMENT && z - gz >= GAP)))
        e[i] = std::min(CLIP, z);
      else if (relief[i] && silent && z >= RELIEF_HELD)
        e[i] = std::min(CLIP, z);
    }
  }
  return emit;
}

// The time the path's channels sound, each in its own run, in order.
std::vector<std::pair<double, double>> path_sounding(const std::vector<Note> &notes,
                                                     const std::vector<TuneRun> &runs,
                                                     const Window &window) {
  std::vector<std::pair<double, double>> out;
  for (size_t r = 0; r < runs.size(); r++) {
    const Window w{std::max(window.from, runs[r].from),
                   std::min(window.to, r + 1 < runs.size() ? runs[r + 1].from : window.to)};
    for (const auto &s : sounding(notes, runs[r].channel, w))
      add_span(out, s.first, s.second);
  }
  return out;
}

// The silence of the path around a handover at `at`: from its last sound
// before to its first after; empty where a sound goes on across it.
std::pair<double, double> silence_at(const std::vector<std::pair<double, double>> &path,
                                     double at) {
  double a = at;
  for (const auto &s : path) {
    if (s.second <= at)
      a = s.second;
    else if (s.first >= at)
      return {a, s.first};
    else
      break;
  }
  return {at, at};
}

// Of k lines, the one that plays longest in a silence [a, b) of the path,
// through FILLED of it or more, `there(i)` giving how long line i plays
// there (less than that where it may not fill it); k for none.
template <class There>
size_t filling_line(size_t k, double a, double b, There there) {
  size_t take = k;
  double most = 0.0;
  for (size_t i = 0; i < k; i++) {
    const double t = there(i);
    if (t >= FILLED * (b - a) && (take == k || t > most)) {
      take = i;
      most = t;
    }
  }
  return take;
}

// The first of intervals in order, merged, that ends after `t`.
std::vector<std::pair<double, double>>::const_iterator
ending_after(const std::vector<std::pair<double, double>> &spans, double t) {
  return std::upper_bound(spans.begin(), spans.end(), t,
                          [](double at, const std::pair<double, double> &x) {
                            return at < x.second;
                          });
}

// How long intervals in order, merged, sound in [a, b).
double time_in(const std::vector<std::pair<double, double>> &spans, double a, double b) {
  auto s = ending_after(spans, a);
  double t = 0.0;
  for (; s != spans.end() && s->first < b; ++s)
    t += std::min(s->second, b) - std::max(s->first, a);
  return t;
}

// The line that carries the tune through a silence [a, b) at a handover
// (see GAP_FILLED), or channels.size() for none: one that may carry it
// in the segment there, plays through most of the silence and mostly
// where the path is silent; the one that plays longest there.
size_t relay_line(const std::vector<TuneChannel> &channels, Sounds &sounds, const double *emit,
                  int before, int after, const std::vector<std::pair<double, double>> &path,
                  double a, double b) {
  return filling_line(channels.size(), a, b, [&](size_t i) {
    const int c = channels[i].channel;
    // A line that may not carry the tune (a copy, or one a named tune
    // keeps out) has no score in any segment.
    if (c == before || c == after || channels[i].logit < WHOLE || emit[i] <= NONE)
      return -1.0;
    const auto &own = sounds.of(i);
    const double there = time_in(own, a, b);
    if (there < FILLED * (b - a))
      return there;
    const double time = sounding_time(own);
    return time - overlap_time(own, path) >= RELAY_ALONE * time ? there : -1.0;
  });
}

// Passes the tune through channels[take] in a silence [a, b) of the path,
// from its first note there, back to `then` from `back`; false where it
// has none there.
bool pass_through(std::vector<TuneRun> &out, const std::vector<TuneChannel> &channels,
                  const std::vector<Note> &notes, size_t take, double a, double b, int then,
                  double back) {
  const Note *first =
      take < channels.size() ? first_onset(notes, channels[take].channel, a - 1e-9) : nullptr;
  if (first == nullptr || first->start >= b)
    return false;
  out.push_back({channels[take].channel, first->start});
  out.push_back({then, back});
  return true;
}

// Handovers that leave the tune silent pass through the line that plays
// there.
std::vector<TuneRun> fill_handovers(const std::vector<TuneChannel> &channels,
                                    const std::vector<Note> &notes, const Window &window,
                                    Sounds &sounds, const std::vector<double> &emit, double from,
                                    const std::vector<TuneRun> &runs) {
  const size_t k = channels.size();
  const auto path = path_sounding(notes, runs, window);
  std::vector<TuneRun> out{runs[0]};
  for (size_t r = 1; r < runs.size(); r++) {
    const auto gap = silence_at(path, runs[r].from);
    const double a = gap.first, b = gap.second;
    const size_t seg = (size_t)std::max(0.0, ((a + b) / 2.0 - from) / SEGMENT);
    size_t take = k;
    if (b - a >= GAP_FILLED && (seg + 1) * k <= emit.size())
      take = relay_line(channels, sounds, &emit[seg * k], runs[r - 1].channel, runs[r].channel,
                        path, a, b);
    if (!pass_through(out, channels, notes, take, a, b, runs[r].channel,
                      std::max(runs[r].from, b)))
      out.push_back(runs[r]);
  }
  return out;
}

// Rests of GAP_FILLED or more inside the runs, where a line that takes
// turns with the best (`turns`, the best among them) plays through FILLED
// of the rest, pass through that line: a phrase it answers with may fall
// inside one or two segments, where the path stays.
std::vector<TuneRun> fill_rests(const std::vector<TuneChannel> &channels,
                                const std::vector<Note> &notes, double end, Sounds &sounds,
                                const std::vector<char> &turns,
                                const std::vector<TuneRun> &runs) {
  const size_t k = channels.size();
  std::vector<TuneRun> out;
  for (size_t r = 0; r < runs.size(); r++) {
    out.push_back(runs[r]);
    size_t c = 0;
    while (c + 1 < k && channels[c].channel != runs[r].channel)
      c++;  // the path's channels are among them
    const double from = runs[r].from, to = r + 1 < runs.size() ? runs[r + 1].from : end;
    // The rests between the channel's sounds that start and end in its run.
    const auto &own = sounds.of(c);
    for (auto s = ending_after(own, from);
         s != own.end() && s + 1 != own.end() && (s + 1)->first < to; ++s) {
      const double a = std::max(s->second, from), b = (s + 1)->first;
      if (b - a < GAP_FILLED)
        continue;
      const size_t take = filling_line(k, a, b, [&](size_t i) {
        return turns[i] && i != c ? time_in(sounds.of(i), a, b) : -1.0;
      });
      pass_through(out, channels, notes, take, a, b, runs[r].channel, b);
    }
  }
  return out;
}

}  // namespace

std::vector<TuneRun> follow_tune(const std::vector<TuneChannel> &channels,
                                 const std::vector<Note> &notes, const Window &window) {
  std::vector<TuneRun> runs;
  int pick = best_tune(channels);
  if (pick == 0)
    return runs;
  runs.push_back({pick, window.from});
  double from = 1e300, to = -1e300;
  size_t best = 0;
  for (size_t i = 0; i < channels.size(); i++) {
    from = std::min(from, channels[i].own.first);
    to = std::max(to, channels[i].own.last);
    if (channels[i].channel == pick)
      best = i;
  }
  if (!(to - from > SEGMENT) || to - from > LONGEST)
    return runs;
  const size_t k = channels.size();
  const std::vector<char> carries = carriers(channels, best);
  bool others = false;  // another channel that may carry the tune
  for (size_t i = 0; i < k; i++)
    others = others || (carries[i] && channels[i].logit >= WHOLE);
  Sounds sounds(channels, notes, window);
  const std::vector<char> relief = relief_lines(channels, best, carries, sounds);
  const bool relieved = std::find(relief.begin(), relief.end(), 1) != relief.end();
  if (!(others || relieved))
    return runs;
  const size_t segments = (size_t)ceil((to - from) / SEGMENT);
  std::vector<char> rests;
  std::vector<double> emit =
      segment_scores(channels, best, carries, relief, notes, window, from, to, segments, rests);
  // The lines between which leaving a silent one costs less (see
  // SWITCH_SILENT).
  std::vector<char> turns(relief);
  turns[best] = 1;
  for (size_t i = 0; i < k; i++)
    if (!turns[i] && carries[i] && channels[i].logit >= WHOLE &&
        take_turns(sounds, best, i))
      turns[i] = 1;
  // The path of most log-odds less the switches: staying wins a tie, then
  // the best channel of the whole, then the lower channel.
  auto switch_cost = [&](size_t s, size_t p, size_t i) {
    return p == i ? 0.0 : turns[p] && turns[i] && rests[s * k + p] ? SWITCH_SILENT : SWITCH;
  };
  std::vector<double> total(emit.begin(), emit.begin() + (long)k), next(k);
  std::vector<uint32_t> came(segments * k, 0);
  auto better = [&](size_t a, size_t b, size_t stay) {  // is a better than b?
    return (a == stay) != (b == stay) ? a == stay : (a == best) != (b == best) ? a == best : a < b;
  };
  for (size_t s = 1; s < segments; s++) {
    for (size_t i = 0; i < k; i++) {
      next[i] = NONE;
      double e = emit[s * k + i];
      if (e <= NONE)
        continue;
      size_t from_i = i;
      double got = NONE;
      for (size_t p = 0; p < k; p++) {
        if (total[p] <= NONE)
          continue;
        double v = total[p] - switch_cost(s, p, i);
        if (got <= NONE || v > got || (v == got && better(p, from_i, i))) {
          got = v;
          from_i = p;
        }
      }
      if (got <= NONE)
        continue;
      next[i] = got + e;
      came[s * k + i] = (uint32_t)from_i;
    }
    total.swap(next);
  }
  size_t last = best;
  for (size_t i = 0; i < k; i++)
    if (total[i] > total[last] || (total[i] == total[last] && better(i, last, best)))
      last = i;
  std::vector<size_t> path(segments);
  for (size_t s = segments; s-- > 0;) {
    path[s] = last;
    last = came[s * k + last];
  }
  runs.clear();
  for (size_t s = 0; s < segments; s++)
    if (runs.empty() || runs.back().channel != channels[path[s]].channel)
      runs.push_back({channels[path[s]].channel, s == 0 ? window.from : from + (double)s * SEGMENT});
  // A handover falls between the segments' bounds: the new channel takes
  // over from its first note after the old one's last before the bound,
  // however long before it the old one stopped (the path may turn to the
  // new one only once its phrase scores enough); the old one plays on
  // until then.
  for (size_t r = 1; r < runs.size(); r++) {
    const double bound = runs[r].from;
    const double low = runs[r - 1].from;
    const double high = r + 1 < runs.size() ? runs[r + 1].from : 1e300;
    const Note *old_last = last_onset(notes, runs[r - 1].channel, low, bound);
    double after = old_last != nullptr ? old_last->start : low;
    const Note *first = first_onset(notes, runs[r].channel, after);
    if (first != nullptr && first->start > after && first->start < high)
      runs[r].from = first->start;
  }
  // A run left without notes goes, and its neighbours join when they are
  // of one channel.
  std::vector<TuneRun> kept;
  for (size_t r = 0; r < runs.size(); r++) {
    double until = r + 1 < runs.size() ? runs[r + 1].from : 1e300;
    const Note *n = last_onset(notes, runs[r].channel, runs[r].from, until);
    if (r > 0 && n == nullptr)
      continue;
    if (!kept.empty() && kept.back().channel == runs[r].channel)
      continue;
    kept.push_back(runs[r]);
  }
  if (kept.size() > 1)
    kept = fill_handovers(channels, notes, window, sounds, emit, from, kept);
  return fill_rests(channels, notes, window.to, sounds, turns, kept);
}

std::vector<Note> run_notes(const std::vector<Note> &notes, const std::vector<TuneRun> &runs,
                            const Window &window) {
  std::vector<Note> out;
  for (size_t r = 0; r < runs.size(); r++) {
    double from = std::max(window.from, runs[r].from);
    double to = std::min(window.to, r + 1 < runs.size() ? runs[r + 1].from : 1e300);
    // A channel's notes start in order.
    const Span span = channel_notes(notes, runs[r].channel);
    const Note *n = std::lower_bound(span.first, span.last, from,
                                     [](const Note &x, double at) { return x.start < at; });
    for (; n != span.last && n->start < to; n++)
      out.push_back(*n);
  }
  return out;
}

std::vector<int> run_channels(const std::vector<TuneRun> &runs) {
  std::vector<int> out;
  for (const TuneRun &r : runs)
    out.push_back(r.channel);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace prep
