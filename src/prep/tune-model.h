// The tune score's model: written by tools/tune_fit.py from 38 real
// files (docs/tune-model.md); do not edit by hand.
#ifndef MIDIBAS_PREP_TUNE_MODEL_H
#define MIDIBAS_PREP_TUNE_MODEL_H

#include "tune-measures.h"

namespace prep {
namespace tune_model {

// Each measure is standardised, (x - MEAN) / SCALE, and weighed.
const double MEAN[TUNE_FEATURES] = {0.760838, 0.192997, 0.573528, -1.33333e-08, 0.5, 0.289594, 0.346359, 0.168845, 0.373815, 0.56868, 0.787256, -6.66667e-09, -1.33333e-08, -0.818378, 0.153333, 0.14, 0.0466667, 0.1, 0.00666667};
const double SCALE[TUNE_FEATURES] = {0.283233, 0.260247, 0.294733, 1.07272, 0.377902, 0.206057, 0.234032, 0.205937, 0.230495, 0.220583, 0.198418, 0.32766, 0.623543, 1.12884, 0.360309, 0.346987, 0.210924, 0.3, 0.081377};
const double WEIGHT[TUNE_FEATURES] = {0.14226, -0.607537, 0.365729, 1.09206, 0.814236, 0.319485, -0.252914, 0.0315329, -0.798774, -0.363228, -0.290423, 0.323992, 0.0788159, 0.713214, 0.462781, -0.759657, -0.0548528, -0.264278, -0.287928};
const double BIAS = -1.16666;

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
