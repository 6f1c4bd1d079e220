// Listings as midibas writes them, for the tests: the player routine, an
// empty line, then DATA lines from 300 in steps of 10 with 19 pairs each,
// the last closed by -1,-1.
#ifndef MIDIBAS_TESTS_PLAY_LISTINGS_H
#define MIDIBAS_TESTS_PLAY_LISTINGS_H

#include <string>
#include <utility>
#include <vector>

#include "../midibas/routine.h"

namespace listings {

using Pairs = std::vector<std::pair<int, int>>;

inline std::string make(const Pairs &pairs, bool closed = true) {
  std::string s = ROUTINE;
  std::vector<int> items;
  for (const auto &p : pairs) {
    items.push_back(p.first);
    items.push_back(p.second);
  }
  if (closed) {
    items.push_back(-1);
    items.push_back(-1);
  }
  int number = 300;
  for (size_t k = 0; k < items.size(); k += 38, number += 10) {
    s += std::to_string(number) + " data ";
    for (size_t j = k; j < items.size() && j < k + 38; j++)
      s += (j > k ? "," : "") + std::to_string(items[j]);
    s += "\r\n";
  }
  return s;
}

// The routine and one DATA line 300 with the given items.
inline std::string line300(const std::string &items) {
  return std::string(ROUTINE) + "300 data " + items + "\r\n";
}

}  // namespace listings

#endif
