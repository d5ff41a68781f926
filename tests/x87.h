// SPDX-License-Identifier: MIT
// For the tests that compare our arithmetic with an x87 unit: whether this
// machine's long double is one, and the floating-point exception flags.
#ifndef DDS_TESTS_X87_H_
#define DDS_TESTS_X87_H_

#include <cfenv>
#include <limits>

// WebAssembly has no floating-point exception flags: there these stand in,
// only so that the comparisons with the x87 unit compile; they skip anyway.
#ifndef FE_DIVBYZERO
#define FE_DIVBYZERO 4
#endif
#ifndef FE_INVALID
#define FE_INVALID 1
#endif
#ifndef FE_OVERFLOW
#define FE_OVERFLOW 8
#endif

namespace dds::testing {

inline constexpr bool kHardwareIsX87 = std::numeric_limits<long double>::digits == 64;
inline constexpr const char* kNoX87 = "long double has no 64-bit significand here";

}  // namespace dds::testing

// Skips a test where long double is no x87 format (MSVC, AArch64, wasm).
#define REQUIRE_X87()                                                            \
  do {                                                                           \
    if (!::dds::testing::kHardwareIsX87) GTEST_SKIP() << ::dds::testing::kNoX87; \
  } while (false)

#endif  // DDS_TESTS_X87_H_
