// The tune score's model: written by tools/tune_fit.py from 107 real
// files (docs/tune-model.md); do not edit by hand.
#ifndef MIDIBAS_PREP_TUNE_MODEL_H
#define MIDIBAS_PREP_TUNE_MODEL_H

#include "tune-measures.h"

namespace prep {
namespace tune_model {

// Each measure is standardised, (x - MEAN) / SCALE, and weighed.
const double MEAN[TUNE_FEATURES] = {0.760992, 0.149917, 0.5166, 5.57621e-09, 0.5, 0.280333, 0.253987, 0.293882, 0.494654, 0.605593, 0.807241, 4.27509e-08, -1.85874e-09, -1.64114, 0.182156, 0.135688, 0.1171, 0.226766, 0.00929368};
const double SCALE[TUNE_FEATURES] = {0.3362, 0.280251, 0.300378, 1.08633, 0.358047, 0.242055, 0.241404, 0.301709, 0.283594, 0.232714, 0.210876, 0.376566, 1.05569, 1.79613, 0.385973, 0.342457, 0.32154, 0.41874, 0.0959547};
const double WEIGHT[TUNE_FEATURES] = {0.292643, 0.10227, -0.0682851, 0.573177, 0.948339, 0.539553, -0.382131, 0.069078, -0.702453, -0.323524, 0.262823, 0.884469, 0.070681, 0.755589, 0.116776, -0.685618, -0.224178, -0.238027, -0.718521};
const double BIAS = -1.91529;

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
