// The tune score's model: written by tools/tune_fit.py from 100 real
// files (docs/tune-model.md); do not edit by hand.
#ifndef MIDIBAS_PREP_TUNE_MODEL_H
#define MIDIBAS_PREP_TUNE_MODEL_H

#include "tune-measures.h"

namespace prep {
namespace tune_model {

// Each measure is standardised, (x - MEAN) / SCALE, and weighed.
const double MEAN[TUNE_FEATURES] = {0.760366, 0.157703, 0.511061, 4.04858e-09, 0.5, 0.287379, 0.252186, 0.296474, 0.499556, 0.602821, 0.80533, 4.8583e-08, -2.02429e-09, -1.65914, 0.188259, 0.133603, 0.11336, 0.212551, 0.0101215};
const double SCALE[TUNE_FEATURES] = {0.332697, 0.286006, 0.302419, 1.09694, 0.359493, 0.242724, 0.240873, 0.302747, 0.287806, 0.234527, 0.213354, 0.358613, 1.02714, 1.81615, 0.390919, 0.340226, 0.317033, 0.409112, 0.100095};
const double WEIGHT[TUNE_FEATURES] = {0.31737, -0.105366, 0.124485, 0.686623, 0.817738, 0.463396, -0.417081, 0.0413389, -0.676378, -0.310134, 0.110726, 0.730677, 0.107489, 0.597762, 0.0787378, -0.700803, -0.239575, -0.220874, -0.750881};
const double BIAS = -1.7647;

// The words, in log-odds; they count for a channel only when at
// least WORDS_NEED_SINGLE of its onsets are single notes and its
// music alone has log-odds of at least WORDS_NEED_MUSIC.
const double FOR_WEIGHT = 6;
const double AGAINST_WEIGHT = 6;
const double SUNG_WEIGHT = 6;
const double WORDS_NEED_SINGLE = 0.5;
const double WORDS_NEED_MUSIC = -5;

}  // namespace tune_model
}  // namespace prep

#endif
