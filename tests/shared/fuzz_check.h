// The fuzz targets' property check: a broken property is a crash that
// libFuzzer keeps, with the property named.
#ifndef MIDIBAS_TESTS_FUZZ_CHECK_H
#define MIDIBAS_TESTS_FUZZ_CHECK_H

#include <stdio.h>
#include <stdlib.h>

#define CHECK(cond)                                                                  \
  do {                                                                               \
    if (!(cond)) {                                                                   \
      fprintf(stderr, "broken property at %s:%d: %s\n", __FILE__, __LINE__, #cond); \
      abort();                                                                       \
    }                                                                                \
  } while (0)

#endif
