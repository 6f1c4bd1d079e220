// The tune score's model: written by tools/tune_fit.py from 26 real
// files (docs/tune-model.md); do not edit by hand.
#ifndef MIDIBAS_PREP_TUNE_MODEL_H
#define MIDIBAS_PREP_TUNE_MODEL_H

#include "tune.h"

namespace prep {
namespace tune_model {

// Each measure is standardised, (x - MEAN) / SCALE, and weighed.
const double MEAN[TUNE_FEATURES] = {0.684205, 0.26117, 0.559536, -1.07527e-08, 0.5, 0.272759, 0.390347, 0.125234, 0.313623, 0.529186, 0.766586, -3.22581e-08, -2.15054e-08, -0.643522, 0.0967742, 0.0967742, 0.0537634, 0.0752688};
const double SCALE[TUNE_FEATURES] = {0.274214, 0.263183, 0.322382, 1.13998, 0.391822, 0.184364, 0.207742, 0.123229, 0.13558, 0.202621, 0.199589, 0.371187, 0.469563, 1.03889, 0.29565, 0.29565, 0.22555, 0.263825};
const double WEIGHT[TUNE_FEATURES] = {1, -1, 0.3, 0.6, 0.6, 0.5, -0.4, 8.07713e-09, -0.5, -0.3, -2.41648e-09, 0.3, 4.64999e-09, 0.3, 0.5, -1, -0.5, -0.3};
const double BIAS = -0.607131;

// The words, in log-odds; they count for a channel only when at
// least WORDS_NEED_SINGLE of its onsets are single notes and its
// music alone has log-odds of at least WORDS_NEED_MUSIC.
const double FOR_WEIGHT = 6;
const double AGAINST_WEIGHT = 4;
const double SUNG_WEIGHT = 6;
const double WORDS_NEED_SINGLE = 0.5;
const double WORDS_NEED_MUSIC = -3;

}  // namespace tune_model
}  // namespace prep

#endif
