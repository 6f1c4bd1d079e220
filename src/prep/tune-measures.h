// The measures of a channel's music that the tune score (tune.h) takes
// and its model (tune-model.h) weighs, in the model's order.
#ifndef MIDIBAS_PREP_TUNE_MEASURES_H
#define MIDIBAS_PREP_TUNE_MEASURES_H

namespace prep {

enum TuneFeature : int {
  F_SINGLE,      // share of onsets that are one note (or its octaves, or
                 // a power chord: a note and its fifth),
                 // nothing else sounding
  F_CHORDS,      // share of onsets of two notes or more, not all octaves
                 // nor a power chord
  F_COVERAGE,    // share of the piece's time the channel sounds in
  F_REGISTER,    // the line's mean key against the channels' mean, octaves
  F_RANK,        // the line's mean key ranked among the channels, 0 to 1
  F_STEPS,       // share of the line's moves of 1 or 2 semitones
  F_LEAPS,       // share of its moves of 5 semitones or more
  F_REPEATS,     // share of its moves that repeat the key
  F_PATTERN,     // most keys equal to the one 2 to 8 notes earlier
  F_RHYTHM,      // share of the commonest gap between onsets
  F_LEGATO,      // how much of the gap to the next onset a note holds
  F_LOUDNESS,    // mean velocity against the channels' mean, in 32s
  F_DENSITY,     // line notes a second it sounds, log2, against the mean
  F_BUSY,        // its line's notes against the busiest line's, log2
  F_LEAD,        // program: lead synth, flute, reed, brass, voice, bowed
  F_BASS,        // program: a bass
  F_PAD,         // program: pad, ensemble strings, choir
  F_GUITAR,      // program: a guitar
  F_EFFECTS,     // program: percussive or a sound effect (not steel drums)
  TUNE_FEATURES
};

}  // namespace prep

#endif
