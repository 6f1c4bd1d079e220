// The independent judges the tests compare the programs with: Debian
// packages that a machine may not have. A test that needs one which is not
// installed reports itself skipped with a line naming the package,
//   skipped: needs python3-mido (not installed)
// which `make test` collects into its closing summary. Scripts run by CTest
// print the same line and exit with status 77.
#ifndef MIDIBAS_TESTS_JUDGES_H
#define MIDIBAS_TESTS_JUDGES_H

#include <gtest/gtest.h>

namespace judges {

enum class Judge { Mido, Numpy, Sox };

// The Debian package that brings the judge.
const char *package(Judge j);

// True when the judge can be run here (probed once per process).
bool installed(Judge j);

}  // namespace judges

// Skips the current test when the judge is not installed.
#define REQUIRE_JUDGE(j)                                                          \
  do {                                                                            \
    if (!::judges::installed(::judges::Judge::j))                                 \
      GTEST_SKIP() << "skipped: needs " << ::judges::package(::judges::Judge::j) \
                   << " (not installed)";                                         \
  } while (0)

#endif
