/*
 * Judges a block whole when all its claimed sectors were read good.
 */
#include "found.h"

namespace tape {

bool BlockRead::whole() const {
  if (sectors.size() != count)
    return false;
  for (const SectorRead &s : sectors)
    if (s.fault != SectorRead::GOOD)
      return false;
  return true;
}

}  // namespace tape
