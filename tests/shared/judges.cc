/*
 * Finds out once per process whether each judge can run, by running its probe command through the
 * shell and caching the outcome. package and installed both index PROBES by the Judge value, so
 * PROBES must list its entries in the enum's order.
 */
#include "judges.h"

#include <stdlib.h>

namespace judges {

namespace {

struct Probe {
  const char *package;
  const char *command;  // exits 0 when the judge works
};

const Probe PROBES[] = {
    {"python3-mido", "/usr/bin/python3 -c 'import mido' >/dev/null 2>&1"},
    {"python3-numpy", "/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1"},
    {"sox", "sox --version >/dev/null 2>&1"},
};

}  // namespace

const char *package(Judge j) { return PROBES[static_cast<int>(j)].package; }

bool installed(Judge j) {
  static int known[sizeof PROBES / sizeof PROBES[0]];  // 0 unknown, 1 yes, 2 no
  int &k = known[static_cast<int>(j)];
  if (k == 0)
    k = system(PROBES[static_cast<int>(j)].command) == 0 ? 1 : 2;
  return k == 1;
}

}  // namespace judges
