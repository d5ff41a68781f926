// SPDX-License-Identifier: MIT
#include "extended.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace dds {

static_assert(std::numeric_limits<double>::is_iec559, "doubles must be IEEE 754 binary64");

namespace {

std::string Because(std::string_view cause, std::string_view fault) {
  std::string message(cause);
  message += ": ";
  message += fault;
  message += '.';
  return message;
}

}  // namespace

DivisionByZeroError::DivisionByZeroError() : ArithmeticError("Floating point division by zero") {}
DivisionByZeroError::DivisionByZeroError(std::string_view cause)
    : ArithmeticError(Because(cause, "floating-point division by zero")) {}
OverflowError::OverflowError() : ArithmeticError("Floating point overflow") {}
OverflowError::OverflowError(std::string_view cause)
    : ArithmeticError(Because(cause, "floating-point overflow")) {}
InvalidOperationError::InvalidOperationError()
    : ArithmeticError("Invalid floating point operation") {}
InvalidOperationError::InvalidOperationError(std::string_view cause)
    : ArithmeticError(Because(cause, "invalid floating-point operation")) {}

namespace {

constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << 52;
constexpr int kExponentBias = 1023;

// Far beyond any exponent a double operand reaches in a few operations, and far
// inside int, so that sums of two exponents never overflow.
constexpr std::int64_t kExponentLimit = std::int64_t{1} << 28;

// value / 2^shift rounded to nearest, ties to even. The result may carry into
// the next power of two (0xFF..F >> 8 rounds up to 2^56).
std::uint64_t RoundShiftRight(std::uint64_t value, int shift) {
  if (shift <= 0) return value;
  if (shift > 64) return 0;                         // value < 2^64 <= 2^(shift-1): below one half
  if (shift == 64) return value > kTopBit ? 1 : 0;  // exactly one half: tie, 0 is even
  const std::uint64_t kept = value >> shift;
  const std::uint64_t rest = value & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  return kept + ((rest > half || (rest == half && (kept & 1))) ? 1 : 0);
}

// 64 × 64 -> 128 bits, with 32-bit halves so that no compiler extension is needed.
void MultiplyWide(std::uint64_t a, std::uint64_t b, std::uint64_t& high, std::uint64_t& low) {
  const std::uint64_t a_lo = a & 0xFFFFFFFFu, a_hi = a >> 32;
  const std::uint64_t b_lo = b & 0xFFFFFFFFu, b_hi = b >> 32;
  const std::uint64_t lo_lo = a_lo * b_lo;
  const std::uint64_t hi_lo = a_hi * b_lo;
  const std::uint64_t lo_hi = a_lo * b_hi;
  const std::uint64_t hi_hi = a_hi * b_hi;
  const std::uint64_t middle = (lo_lo >> 32) + (hi_lo & 0xFFFFFFFFu) + lo_hi;
  low = (middle << 32) | (lo_lo & 0xFFFFFFFFu);
  high = hi_hi + (hi_lo >> 32) + (middle >> 32);
}

}  // namespace

Extended Extended::FromDouble(double value) {
  if (!(value >= 0.0) || std::isinf(value)) throw InvalidOperationError();
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0) {
    if (fraction == 0) return Extended();
    return FromParts(fraction, -1074);  // subnormal
  }
  fraction |= std::uint64_t{1} << 52;
  return FromParts(fraction, biased - 1075);
}

Extended Extended::FromInteger(std::uint64_t value) { return FromParts(value, 0); }

Extended Extended::FromParts(std::uint64_t significand, int exponent) {
  if (significand == 0) return Extended();
  int shift = 0;
  while (!(significand & kTopBit)) {
    significand <<= 1;
    ++shift;
  }
  return Extended(significand, exponent - shift);
}

Extended Extended::Round(std::uint64_t significand, std::int64_t exponent, int rest_vs_half) {
  if (rest_vs_half > 0 || (rest_vs_half == 0 && (significand & 1))) {
    ++significand;
    if (significand == 0) {  // carried into the next power of two
      significand = kTopBit;
      ++exponent;
    }
  }
  if (exponent > kExponentLimit) throw OverflowError();
  if (exponent < -kExponentLimit) return Extended();  // underflow is silent
  return Extended(significand, static_cast<int>(exponent));
}

Extended operator*(Extended a, Extended b) {
  if (a.IsZero() || b.IsZero()) return Extended();
  std::uint64_t high, low;
  MultiplyWide(a.significand_, b.significand_, high, low);
  // Both significands are in [2^63, 2^64), so the product is in [2^126, 2^128).
  std::int64_t exponent = std::int64_t{a.exponent_} + b.exponent_ + 64;
  if (!(high & kTopBit)) {
    high = (high << 1) | (low >> 63);
    low <<= 1;
    --exponent;
  }
  const int rest_vs_half = low > kTopBit ? 1 : low == kTopBit ? 0 : -1;
  return Extended::Round(high, exponent, rest_vs_half);
}

Extended operator/(Extended a, Extended b) {
  if (b.IsZero()) {
    if (a.IsZero()) throw InvalidOperationError();
    throw DivisionByZeroError();
  }
  if (a.IsZero()) return Extended();
  const std::uint64_t divisor = b.significand_;
  // Long division, one quotient bit a step, until the quotient has 64 bits.
  // The remainder stays below 2 × divisor < 2^65; its 65th bit is `carry`.
  std::uint64_t remainder = a.significand_;
  std::uint64_t quotient = 0;
  int steps = 64;
  std::int64_t exponent = std::int64_t{a.exponent_} - b.exponent_ - 64;
  if (remainder >= divisor) {  // the ratio is in [1, 2): its first bit is 1
    quotient = 1;
    remainder -= divisor;
    steps = 63;
    exponent += 1;
  }
  for (int i = 0; i < steps; ++i) {
    const bool carry = remainder & kTopBit;
    remainder <<= 1;
    quotient <<= 1;
    if (carry || remainder >= divisor) {
      remainder -= divisor;  // wraps back into range when carry was set
      quotient |= 1;
    }
  }
  // remainder / divisor is the fraction left over, in [0, 1); compare it with
  // one half without forming 2 × remainder.
  const std::uint64_t other = divisor - remainder;
  const int rest_vs_half = remainder > other ? 1 : remainder == other ? 0 : -1;
  return Extended::Round(quotient, exponent, rest_vs_half);
}

double ComposeDouble(std::uint64_t significand, int exponent) {
  if (significand == 0) return 0.0;
  while (significand >= 2 * kHiddenBit) {  // exact by the precondition
    significand >>= 1;
    ++exponent;
  }
  // Normalize to the hidden bit, as far as the exponent range lets it.
  while (significand < kHiddenBit && exponent + 52 + kExponentBias > 1) {
    significand <<= 1;
    --exponent;
  }
  const std::uint64_t bits =
      significand >= kHiddenBit
          ? (static_cast<std::uint64_t>(exponent + 52 + kExponentBias) << 52) |
                (significand - kHiddenBit)
          : significand;  // a subnormal, whose last place is 2^-1074
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void DecomposeDouble(double value, std::uint64_t& significand, int& exponent) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  significand = bits & (kHiddenBit - 1);
  if (biased == 0) {
    exponent = -1074;  // zero or a subnormal
  } else {
    significand |= kHiddenBit;
    exponent = biased - kExponentBias - 52;
  }
}

double Extended::ToDouble() const {
  if (IsZero()) return 0.0;
  // The value lies in [2^top, 2^(top+1)).
  const int top = exponent_ + 63;
  // Bits of precision that a double has at this magnitude: 53 in the normal
  // range, fewer for subnormals (2^-1074 is the last place there).
  const int precision = top >= -1022 ? 53 : top + 1075;
  const int shift = 64 - precision;
  const std::uint64_t rounded = RoundShiftRight(significand_, shift);
  const int scale = exponent_ + shift;  // value ~= rounded × 2^scale
  // Overflow only where rounding reaches 2^1024: the top of the normal range
  // carrying into 2^53 × 2^971.
  if (top > 1023 || (top == 1023 && (rounded >> 53))) throw OverflowError();
  // Exact: `rounded` has at most 54 bits, a power of two when it has 54, and
  // the product is a representable double.
  return ComposeDouble(rounded, scale);
}

std::int64_t Extended::ToInt64() const {
  if (IsZero()) return 0;
  if (exponent_ >= 0) throw InvalidOperationError();  // at least 2^63
  const std::uint64_t rounded = RoundShiftRight(significand_, -exponent_);
  if (rounded > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    throw InvalidOperationError();
  }
  return static_cast<std::int64_t>(rounded);
}

}  // namespace dds
