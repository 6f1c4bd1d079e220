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
// being called "Melody".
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
};

struct TuneChannel {
  int channel = 0;  // 1 to 16
  double features[TUNE_FEATURES] = {};
  TuneOwn own;
  unsigned words = 0;   // WORDS_ bits
  double music = 0.0;   // the model's log-odds from the music alone
  double logit = 0.0;   // with the words
  int score = 0;        // 0 to 100
};

// Measures one channel (not 10) from its notes [first, last) in
// pair_notes' order, its line in the window (not empty), and its first
// program (-1 for none): one pass over each.
TuneChannel measure_channel(int channel, const Note *first, const Note *last, const Line &line,
                            const Window &window, int program);

// Sets the measured channels against each other, adds the words of their
// tracks and the lyrics, and scores them.
void score_channels(std::vector<TuneChannel> &channels, const Song &song,
                    const std::vector<Note> &notes, const Window &window);

// Both for every channel other than 10 with notes in the window, in
// channel order.
std::vector<TuneChannel> tune_channels(const Song &song, const std::vector<Note> &notes,
                                       const Window &window);

// The channel of the highest score, ties to the lower channel; 0 when
// there is none.
int best_tune(const std::vector<TuneChannel> &channels);

// What the words of a name say: WORDS_FOR, WORDS_AGAINST or neither (both
// when both kinds appear). Names are split into words at blanks, signs,
// digits, snake_case and CamelCase first; accented letters count as their
// plain ones.
unsigned name_words(const std::string &name);

}  // namespace prep

#endif
