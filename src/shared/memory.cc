/*
 * Turns a stored program size into the summary's words and a warning, using the two model
 * capacities; a program of exactly MODEL_64K_HOLDS bytes still fits.
 */
#include "memory.h"

namespace memory {

std::string fit_words(size_t bytes) {
  if (bytes <= MODEL_32K_HOLDS)
    return "fits the 32K model";
  if (bytes <= MODEL_64K_HOLDS)
    return "fits the 64K model";
  return "too long for either model";
}

std::string too_long_warning(size_t bytes) {
  if (bytes <= MODEL_64K_HOLDS)
    return "";
  return "the machine cannot hold a program of " + std::to_string(bytes) + " bytes (the 64K " +
         "model holds " + std::to_string((size_t)MODEL_64K_HOLDS) +
         "); midibas-prep --to picks a part";
}

}  // namespace memory
