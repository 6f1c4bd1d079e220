// The tune score's model: written by tools/tune_fit.py from 96 real
// files (docs/tune-model.md); do not edit by hand.
#ifndef MIDIBAS_PREP_TUNE_MODEL_H
#define MIDIBAS_PREP_TUNE_MODEL_H

#include "tune-measures.h"

namespace prep {
namespace tune_model {

// Each measure is standardised, (x - MEAN) / SCALE, and weighed.
const double MEAN[TUNE_FEATURES] = {0.756569, 0.160809, 0.509855, 4.16667e-09, 0.5, 0.290035, 0.250675, 0.293142, 0.497042, 0.603566, 0.80788, 4.79167e-08, -4.16667e-09, -1.67681, 0.191667, 0.135417, 0.116667, 0.208333, 0.0104167};
const double SCALE[TUNE_FEATURES] = {0.334947, 0.289038, 0.302736, 1.09416, 0.357902, 0.242087, 0.239501, 0.299994, 0.28779, 0.235672, 0.214258, 0.355788, 1.03559, 1.8269, 0.393612, 0.342168, 0.321023, 0.406116, 0.101529};
const double WEIGHT[TUNE_FEATURES] = {0.320409, -0.115795, 0.11819, 0.732591, 0.771604, 0.457246, -0.395607, 0.0538475, -0.661386, -0.296682, 0.110278, 0.730582, 0.108805, 0.600374, 0.0703324, -0.706358, -0.247593, -0.222915, -0.761468};
const double BIAS = -1.74383;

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
