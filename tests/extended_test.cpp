// SPDX-License-Identifier: MIT
// The exact 64-bit-significand arithmetic, checked by hand-worked boundary
// cases and, where long double is the x87 format, against the hardware.
#include "extended.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "x87.h"

#if (defined(__x86_64__) || defined(__i386__)) && __has_include(<fpu_control.h>)
#include <fpu_control.h>
#define DDS_HAVE_FPU_CONTROL 1
#endif

namespace dds {
namespace {

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

// value of an Extended as long double; exact where long double has 64 bits.
long double ToLong(const Extended& x) {
  return x.IsZero() ? 0.0L : std::ldexp(static_cast<long double>(x.significand()), x.exponent());
}

// ---------------------------------------------------------------------------
// Worked boundary cases (no hardware needed).

TEST(ExtendedTest, MultiplicationRoundsTiesToEven) {
  // Each product has 127 bits (below 2^127), so the kept 64 bits are
  // product >> 63 and the rest is the low 63 bits, half being 2^62.
  const Extended a = Extended::FromParts(kTop + 1, 0);
  // (2^63 + 1)^2 = 2^126 + 2^64 + 1: kept 2^63 + 2, rest 1: down.
  EXPECT_EQ(a * a, Extended::FromParts(kTop + 2, 63));

  // 3·2^62 × (2^63 + 1) = 3·2^125 + 3·2^62: kept 3·2^62 + 1 (odd), rest
  // 3·2^62 - 2^63 = 2^62, exactly half: up to the even 3·2^62 + 2.
  const Extended three = Extended::FromParts(3 * (kTop >> 1), 0);
  EXPECT_EQ(three * a, Extended::FromParts(3 * (kTop >> 1) + 2, 63));

  // 3·2^62 × (2^63 + 5) = 3·2^125 + 15·2^62: kept 3·2^62 + 7, rest 2^62: up.
  EXPECT_EQ(three * Extended::FromParts(kTop + 5, 0), Extended::FromParts(3 * (kTop >> 1) + 8, 63));

  // (2^64 - 1)^2 = 2^128 - 2^65 + 1 has 128 bits: kept 2^64 - 2, rest 1: down.
  const Extended max = Extended::FromInteger(~std::uint64_t{0});
  EXPECT_EQ(max * max, Extended::FromParts(~std::uint64_t{0} - 1, 64));
}

TEST(ExtendedTest, DivisionRoundsToNearest) {
  // 1 / 3 = 0.0101...b; 64 bits 0xAAAA...AAAB after rounding up (rest 2/3).
  EXPECT_EQ(Extended::FromInteger(1) / Extended::FromInteger(3),
            Extended::FromParts(0xAAAAAAAAAAAAAAABu, -65));
  // 2 / 3 has the same digits one place higher.
  EXPECT_EQ(Extended::FromInteger(2) / Extended::FromInteger(3),
            Extended::FromParts(0xAAAAAAAAAAAAAAABu, -64));
  EXPECT_EQ(Extended::FromInteger(6) / Extended::FromInteger(3), Extended::FromInteger(2));
  EXPECT_EQ(Extended() / Extended::FromInteger(3), Extended());
}

TEST(ExtendedTest, ToDoubleRoundsOnceFromSixtyFourBits) {
  struct Case {
    std::uint64_t significand;
    int exponent;
    double expected;
  };
  const Case cases[] = {
      // 2^63 + 2^10: the rest below 53 bits is 2^10 = exactly half: tie to even (down).
      {kTop + (1u << 10), -63, 1.0},
      // 2^63 + 2^11 + 2^10: odd kept bits: tie rounds up to 1 + 2^-51.
      {kTop + (3u << 10), -63, 1.0 + 0x1p-51},
      // just above half: up.
      {kTop + (1u << 10) + 1, -63, 1.0 + 0x1p-52},
      // all ones: carries into 2.
      {~std::uint64_t{0}, -63, 2.0},
      // smallest subnormal and the tie below it (goes to zero, the even side).
      {kTop, -1074 - 63, 0x1p-1074},
      {kTop, -1075 - 63, 0.0},
      {kTop + 1, -1075 - 63, 0x1p-1074},
      // 1.5 × 2^-1074 is a tie between 1 and 2 units: to 2.
      {3 * (kTop >> 1), -1074 - 63, 0x1p-1073},
      // largest double, and the largest value that still rounds to it.
      {0xFFFFFFFFFFFFF800u, 1023 - 63, std::numeric_limits<double>::max()},
      {0xFFFFFFFFFFFFFBFFu, 1023 - 63, std::numeric_limits<double>::max()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Extended::FromParts(c.significand, c.exponent).ToDouble(), c.expected)
        << std::hex << c.significand << " " << std::dec << c.exponent;
  }
  // The tie above the largest double rounds to 2^1024: overflow.
  EXPECT_THROW(Extended::FromParts(0xFFFFFFFFFFFFFC00u, 1023 - 63).ToDouble(), OverflowError);
  EXPECT_THROW(Extended::FromParts(kTop, 1024 - 63).ToDouble(), OverflowError);
}

TEST(ExtendedTest, ToInt64RoundsTiesToEvenAndRejectsOutOfRange) {
  EXPECT_EQ(Extended::FromParts(5, -1).ToInt64(), 2);   // 2.5 -> 2
  EXPECT_EQ(Extended::FromParts(7, -1).ToInt64(), 4);   // 3.5 -> 4
  EXPECT_EQ(Extended::FromParts(1, -1).ToInt64(), 0);   // 0.5 -> 0
  EXPECT_EQ(Extended::FromParts(3, -2).ToInt64(), 1);   // 0.75 -> 1
  EXPECT_EQ(Extended::FromParts(1, -64).ToInt64(), 0);  // 2^-64 -> 0
  EXPECT_EQ(Extended().ToInt64(), 0);
  // 2^63 - 1 fits; 2^63 - 0.5 is a tie whose even side is 2^63: invalid.
  EXPECT_EQ(Extended::FromInteger(std::numeric_limits<std::int64_t>::max()).ToInt64(),
            std::numeric_limits<std::int64_t>::max());
  EXPECT_THROW(Extended::FromParts(~std::uint64_t{0}, -1).ToInt64(), InvalidOperationError);
  EXPECT_THROW(Extended::FromInteger(kTop).ToInt64(), InvalidOperationError);
}

TEST(ExtendedTest, FaultsCarryTheirMessages) {
  const Extended one = Extended::FromInteger(1);
  try {
    (void)(one / Extended());
    FAIL() << "no fault";
  } catch (const ArithmeticError& e) {
    EXPECT_STREQ(e.what(), "Floating point division by zero");
  }
  EXPECT_THROW((void)(Extended() / Extended()), InvalidOperationError);
  EXPECT_STREQ(OverflowError().what(), "Floating point overflow");
  EXPECT_STREQ(InvalidOperationError().what(), "Invalid floating point operation");
  for (const double bad :
       {-1.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_THROW(Extended::FromDouble(bad), InvalidOperationError) << bad;
  }
  EXPECT_TRUE(Extended::FromDouble(-0.0).IsZero());
}

TEST(ExtendedTest, FromDoubleIsExact) {
  for (const double d : {1.0, 0.1, 10.7e6, 0x1p-1074, 0x1.8p-1070,
                         std::numeric_limits<double>::max(), 4294967296.0}) {
    EXPECT_EQ(Extended::FromDouble(d).ToDouble(), d);
  }
}

// ---------------------------------------------------------------------------
// Differential checks against an x87 unit. These need long double to be the
// 64-bit-significand format; elsewhere they are skipped.

constexpr int kRandomOperands = 1'000'000;

// An Extended from a long double; exact where long double has 64 bits.
Extended FromLong(long double x) {
  if (x == 0) return Extended();
  int exponent = 0;
  const long double fraction = std::frexp(x, &exponent);  // [0.5, 1)
  return Extended::FromParts(static_cast<std::uint64_t>(std::ldexp(fraction, 64)), exponent - 64);
}

class Operands {
 public:
  explicit Operands(std::uint64_t start) : engine_(start) {}
  std::uint64_t Significand() { return engine_() | kTop; }
  Extended Random(int min_exponent, int max_exponent) {
    return Extended::FromParts(Significand(), Exponent(min_exponent, max_exponent));
  }
  int Exponent(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }
  std::mt19937_64& engine() { return engine_; }

 private:
  std::mt19937_64 engine_;
};

TEST(ExtendedDifferentialTest, MultiplyAndDivideMatchHardware) {
  REQUIRE_X87();
  Operands random(1);
  for (int i = 0; i < kRandomOperands; ++i) {
    const Extended a = random.Random(-400, 400);
    const Extended b = random.Random(-400, 400);
    volatile long double la = ToLong(a), lb = ToLong(b);
    const long double product = la * lb;
    const long double quotient = la / lb;
    ASSERT_EQ(a * b, FromLong(product)) << std::hex << a.significand() << " " << b.significand();
    ASSERT_EQ(a / b, FromLong(quotient)) << std::hex << a.significand() << " " << b.significand();
  }
}

#ifdef __SIZEOF_INT128__
__extension__ using Wide = unsigned __int128;  // test-only: gcc and clang have it
#endif

TEST(ExtendedDifferentialTest, ProductsOnAndBesideSixtyFourBitTies) {
  REQUIRE_X87();
#ifndef __SIZEOF_INT128__
  GTEST_SKIP() << "needs a 128-bit integer type to build the ties";
#else
  // a = a'·2^s and b = b'·2^(63-s) with a', b' odd make the product a'b'·2^63:
  // when it has 128 bits, its low 64 bits are exactly 2^63, a tie. One unit
  // more or less in an operand moves it just beside the tie.
  Operands random(2);
  int ties = 0;
  while (ties < kRandomOperands / 4) {
    const int s = random.Exponent(1, 62);
    const std::uint64_t a_odd = (random.engine()() >> s) | (kTop >> s) | 1;
    const std::uint64_t b_odd = (random.engine()() >> (63 - s)) | (kTop >> (63 - s)) | 1;
    const std::uint64_t a_sig = a_odd << s, b_sig = b_odd << (63 - s);
    if (static_cast<Wide>(a_sig) * b_sig >> 127 == 0) continue;  // 127 bits: exact
    ++ties;
    for (const std::uint64_t delta : {std::uint64_t{0}, std::uint64_t{1}, ~std::uint64_t{0}}) {
      const std::uint64_t shifted = a_sig + delta;
      if (!(shifted & kTop)) continue;
      const Extended a = Extended::FromParts(shifted, -63);
      const Extended b = Extended::FromParts(b_sig, -63);
      volatile long double la = ToLong(a), lb = ToLong(b);
      const long double product = la * lb;
      ASSERT_EQ(a * b, FromLong(product)) << std::hex << shifted << " " << b_sig;
    }
  }
#endif
}

#ifdef DDS_HAVE_FPU_CONTROL
// x / d with the x87 unit rounding straight to 53 bits: the single rounding
// that the 64-bit-then-53-bit double rounding must differ from. The barriers
// keep the compiler from moving the division across the control-word changes.
__attribute__((noinline)) double DivideAtDoublePrecision(long double x, long double d) {
  fpu_control_t saved;
  _FPU_GETCW(saved);
  fpu_control_t narrow = static_cast<fpu_control_t>((saved & ~_FPU_EXTENDED) | _FPU_DOUBLE);
  _FPU_SETCW(narrow);
  asm volatile("" ::: "memory");
  volatile long double quotient = x / d;
  asm volatile("" ::: "memory");
  _FPU_SETCW(saved);
  asm volatile("" ::: "memory");
  return static_cast<double>(quotient);
}
#endif

TEST(ExtendedDifferentialTest, DoubleRoundingOfQuotientsAndProductsMatchesHardware) {
  REQUIRE_X87();
#ifndef DDS_HAVE_FPU_CONTROL
  GTEST_SKIP() << "no way here to set the x87 unit to 53-bit precision";
#else
  // Aim the 64-bit result at a 53-bit tie (low 11 bits 10000000000): t is
  // such a tie, the divisor d random, x = t × d at 64 bits, so x / d lands on
  // t or a unit beside it. Stored to a double, the tie rounds to even, while
  // a single rounding of the exact quotient would go by the lost bits.
  Operands random(3);
  int differing = 0;
  for (int i = 0; i < kRandomOperands; ++i) {
    const Extended t =
        Extended::FromParts((random.Significand() & ~std::uint64_t{0x7FF}) | 0x400, -63);
    const Extended d = random.Random(-70, 70);
    const Extended x = t * d;
    volatile long double lx = ToLong(x), ld = ToLong(d);
    const long double quotient = lx / ld;
    const long double product = (lx / ld) * ld;  // a product aimed at a tie too
    volatile double hw_quotient = static_cast<double>(quotient);
    volatile double hw_product = static_cast<double>(product);
    ASSERT_EQ((x / d).ToDouble(), hw_quotient);
    ASSERT_EQ(((x / d) * d).ToDouble(), hw_product);
    if (DivideAtDoublePrecision(lx, ld) != hw_quotient) ++differing;
  }
  // The construction must really reach the cases where the two roundings part.
  EXPECT_GT(differing, kRandomOperands / 10);
#endif
}

TEST(ExtendedDifferentialTest, ToDoubleAndToInt64MatchHardware) {
  REQUIRE_X87();
  Operands random(4);
  for (int i = 0; i < kRandomOperands; ++i) {
    // Across the subnormal range, the normal range and past its top.
    const Extended x = random.Random(-1140 - 63, 1030 - 63);
    volatile long double lx = ToLong(x);
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile double hw = static_cast<double>(lx);
    if (std::fetestexcept(FE_OVERFLOW)) {
      ASSERT_THROW(x.ToDouble(), OverflowError)
          << std::hex << x.significand() << " " << x.exponent();
    } else {
      ASSERT_EQ(x.ToDouble(), hw) << std::hex << x.significand() << std::dec << " " << x.exponent();
    }
    // Around and beyond the signed 64-bit range, many values near .5.
    const Extended y = random.Random(-130, 1);
    volatile long double ly = ToLong(y);
    std::feclearexcept(FE_ALL_EXCEPT);
    const long long hw_int = std::llrint(ly);
    if (std::fetestexcept(FE_INVALID)) {
      ASSERT_THROW(y.ToInt64(), InvalidOperationError);
    } else {
      ASSERT_EQ(y.ToInt64(), hw_int)
          << std::hex << y.significand() << " " << std::dec << y.exponent();
    }
  }
  // Exact halves between integers: round half to even, as FISTP does.
  for (int i = 0; i < kRandomOperands / 10; ++i) {
    const std::uint64_t whole = random.engine()() >> random.Exponent(2, 62);
    const Extended half = Extended::FromParts(2 * whole + 1, -1);
    volatile long double lh = ToLong(half);
    ASSERT_EQ(half.ToInt64(), std::llrint(lh)) << whole;
  }
}

}  // namespace
}  // namespace dds
