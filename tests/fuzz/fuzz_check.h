// SPDX-License-Identifier: MIT
// A check that holds in fuzzers and in their replay alike: on failure it says
// what failed and aborts, which libFuzzer reports with the input.
#ifndef DDS_TESTS_FUZZ_CHECK_H_
#define DDS_TESTS_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)

#endif  // DDS_TESTS_FUZZ_CHECK_H_
