// The tune score: how much each channel sounds like the line a listener
// calls the melody, 0 to 100.
//
// The music of each channel (drums aside) is measured in one pass over its
// notes and its line: how often it plays one note at a time, how much of
// the piece it sounds in, its register and loudness against the other
// channels, its density, how it moves (steps, leaps, repeated notes), how
// much it repeats short patterns, how varied its rhythm is, how it holds
// its notes, and its instrument's family. A logistic model fitted offline
// on real files (tune-model.h, written by tools/tune_fit.py) weighs these.
// The words of the tracks that play the channel (names, instrument names)
// and lyrics sung on its notes then add to it or take away, unless the
// music clearly disagrees: a line that is mostly chords gains nothing from
// being called "Melody". Last, the channels are set against each other: a
// line that keeps to one pitch (an ostinato) loses, and one that repeats
// another's notes, at the same time (doubling it only at times) or a fixed
// delay later (an echo), never beats the line it copies; nor, by its
// music, does a harmony that moves a third or a sixth under a line; nor a
// channel of chords and runs, busier and steadier than a solo line of
// single notes in its register (the solo's accompaniment, whatever plays
// it).
//
// The tune is then followed through the piece (follow_tune): the channels
// are scored the same way a few seconds at a time, and where the best
// channel of the whole is silent, or clearly accompaniment while another
// is clearly the tune, the melody is taken from that other channel there;
// where it is silent, also from the next best lines when they take turns
// with it and with each other (each sounds alone for much of its time,
// or starts many of its notes alone), and a line that has fallen silent
// hands over to them more readily. A handover that leaves the tune silent
// passes through a third line that plays there (a relay); a rest of the
// line, through a line that takes turns with the best and plays there.
#ifndef MIDIBAS_PREP_TUNE_H
#define MIDIBAS_PREP_TUNE_H

#include <stddef.h>

#include <string>
#include <vector>

#include "line.h"
#include "notes.h"
#include "smf.h"
#include "tune-measures.h"

namespace prep {

// Words that speak for or against a channel.
enum : unsigned {
  WORDS_FOR = 1,      // melody, lead, solo, vocal, right hand, ...
  WORDS_AGAINST = 2,  // chords, bass, pad, backing, left hand, ...
  WORDS_SUNG = 4,     // the file's lyrics fall on its notes
};

// What one channel's notes measure by themselves, before they are set
// against the other channels.
struct TuneOwn {
  double key = 0.0;       // the line's mean key
  double velocity = 0.0;  // mean velocity of its notes
  double density = 0.0;   // line notes a second of sounding
  double first = 0.0, last = 0.0;  // its first start and last end
  double covered = 0.0;   // seconds it sounds
  size_t line = 0;        // notes of its line
  double common = 0.0;    // share of the line's notes on its commonest
                          // pitch class
};

struct TuneChannel {
  int channel = 0;  // 1 to 16
  double features[TUNE_FEATURES] = {};
  TuneOwn own;
  int program = -1;     // its first program, -1 for none
  unsigned words = 0;   // WORDS_ bits
  double music = 0.0;   // the model's log-odds from the music alone
  double logit = 0.0;   // with the words, and set against the others
  int score = 0;        // 0 to 100
  int copy_of = 0;      // the channel whose notes it echoes or doubles
                        // at times, 0 for none
  std::vector<LineNote> line;  // its line, when kept to find copies
};

// Measures one channel (not 10) from its notes [first, last) in
// pair_notes' order, its line in the window (not empty), and its first
// program (-1 for none): one pass over each.
TuneChannel measure_channel(int channel, const Note *first, const Note *last, const Line &line,
                            const Window &window, int program);

// Sets the measured channels against each other, adds the words of their
// tracks and the lyrics, and scores them. Copies are found among the
// channels whose `line` is kept.
void score_channels(std::vector<TuneChannel> &channels, const Song &song,
                    const std::vector<Note> &notes, const Window &window);

// Both for every channel other than 10 with notes in the window, in
// channel order.
std::vector<TuneChannel> tune_channels(const Song &song, const std::vector<Note> &notes,
                                       const Window &window);

// The channel of the highest score, ties to the higher unrounded score,
// then to the lower channel; 0 when there is none.
int best_tune(const std::vector<TuneChannel> &channels);

// Where auto takes the tune from: `channel` from `from` seconds of the
// file until the next run's start.
struct TuneRun {
  int channel;
  double from;
};

// The tune followed through the piece: the runs of channels auto takes,
// in time order, from the scored channels (tune_channels' or the
// survey's) and the notes they were measured on. One run of the best
// channel, from the window's start, where that channel is the tune
// throughout or the piece lasts more than a day; none when there are no
// channels.
std::vector<TuneRun> follow_tune(const std::vector<TuneChannel> &channels,
                                 const std::vector<Note> &notes, const Window &window);

// The notes auto takes along the runs: each run's channel's notes that
// start in it (and in the window), run after run.
std::vector<Note> run_notes(const std::vector<Note> &notes, const std::vector<TuneRun> &runs,
                            const Window &window);

// The channels of runs, ascending, each once.
std::vector<int> run_channels(const std::vector<TuneRun> &runs);

// What the words of a name say: WORDS_FOR, WORDS_AGAINST or neither (both
// when both kinds appear). Names are split into words at blanks, signs,
// digits, snake_case and CamelCase first; accented letters count as their
// plain ones.
unsigned name_words(const std::string &name);

}  // namespace prep

#endif
