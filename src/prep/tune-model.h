// The tune score's model: written by tools/tune_fit.py from 103 real
// files (docs/tune-model.md); do not edit by hand.
#ifndef MIDIBAS_PREP_TUNE_MODEL_H
#define MIDIBAS_PREP_TUNE_MODEL_H

#include "tune-measures.h"

namespace prep {
namespace tune_model {

// Each measure is standardised, (x - MEAN) / SCALE, and weighed.
const double MEAN[TUNE_FEATURES] = {0.763344, 0.156983, 0.514101, -8.74191e-19, 0.5, 0.286139, 0.252735, 0.298475, 0.500494, 0.604278, 0.807667, 4.72441e-08, 2.0762e-18, -1.65098, 0.188976, 0.133858, 0.116142, 0.216535, 0.00984252};
const double SCALE[TUNE_FEATURES] = {0.332038, 0.286117, 0.302517, 1.09879, 0.359624, 0.242735, 0.241638, 0.303851, 0.285903, 0.233505, 0.213106, 0.357399, 1.02261, 1.80551, 0.39149, 0.3405, 0.320395, 0.411883, 0.09872};
const double WEIGHT[TUNE_FEATURES] = {0.302379, -0.0979934, 0.0984156, 0.652948, 0.83132, 0.457201, -0.427884, 0.024751, -0.673238, -0.325516, 0.107642, 0.723461, 0.100547, 0.587125, 0.0836111, -0.676619, -0.245941, -0.207958, -0.740447};
const double BIAS = -1.77382;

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
