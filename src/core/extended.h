// SPDX-License-Identifier: MIT
// Extended: the arithmetic of a floating-point unit with a 64-bit significand,
// done in software so that every compiler and processor gets the same bits.
//
// The tuning-word formulas are defined by what an x87 unit computes: each
// operation rounded to a 64-bit significand, values stored as doubles rounded
// again to 53 bits, integer conversion rounded to nearest. `long double` is no
// portable way to get this (it is a double under MSVC and a 113-bit quad on
// AArch64), so this type does it by hand.
//
// Scope: non-negative finite values only, which is all the formulas meet. The
// exponent is wide (an int), so the intermediate results of those formulas never
// overflow; the x87 limit of about 1.19e4932 is far beyond anything that a double
// operand can produce through one multiplication or division.
//
// All rounding is to nearest, ties to even. Faults raise an ArithmeticError
// subclass whose message names it, as the unmasked hardware exception would.
#ifndef DDS_EXTENDED_H_
#define DDS_EXTENDED_H_

#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace dds {

// Base of the three faults below; catch this to catch any of them.
class ArithmeticError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Each fault below has two messages: its own name alone, as the arithmetic
// raises it, and a sentence that gives its cause in the user's terms and
// ends with the fault's name, for the entry that led to it:
// "The clock \"\" has no digits: floating-point division by zero."

// "Floating point division by zero": a non-zero value divided by zero.
class DivisionByZeroError : public ArithmeticError {
 public:
  DivisionByZeroError();
  explicit DivisionByZeroError(std::string_view cause);
};

// "Floating point overflow": a result beyond the range of its destination.
class OverflowError : public ArithmeticError {
 public:
  OverflowError();
  explicit OverflowError(std::string_view cause);
};

// "Invalid floating point operation": 0 / 0, an integer conversion outside the
// signed 64-bit range, or an operand that is not a non-negative finite number.
class InvalidOperationError : public ArithmeticError {
 public:
  InvalidOperationError();
  explicit InvalidOperationError(std::string_view cause);
};

// significand × 2^exponent as a double, built bit by bit (no C library call).
// Precondition: the value is a double exactly: after dropping trailing zero
// bits the significand fits in 53 bits, within the exponent range (2^-1074
// the lowest place, below 2^1024).
double ComposeDouble(std::uint64_t significand, int exponent);

// A finite double's magnitude as significand × 2^exponent, the significand
// below 2^53 (and 0 for zero), exactly. Precondition: `value` is finite.
void DecomposeDouble(double value, std::uint64_t& significand, int& exponent);

class Extended {
 public:
  // Zero.
  constexpr Extended() = default;

  // Exact. Precondition: `value` is finite and not negative (-0 is zero).
  // Throws InvalidOperationError for a NaN, an infinity or a negative value.
  static Extended FromDouble(double value);

  // Exact: every unsigned 64-bit integer fits in the significand.
  static Extended FromInteger(std::uint64_t value);

  // significand × 2^exponent, rounded to 64 bits (a no-op: the significand has
  // 64 bits). Exact; for building operands bit by bit in tests.
  static Extended FromParts(std::uint64_t significand, int exponent);

  // The product rounded to a 64-bit significand, to nearest, ties to even.
  // Throws OverflowError if the exponent leaves the wide range (unreachable
  // from double operands in any bounded chain of operations).
  friend Extended operator*(Extended a, Extended b);

  // The quotient rounded to a 64-bit significand, to nearest, ties to even.
  // Throws DivisionByZeroError for x / 0 with x > 0, and InvalidOperationError
  // for 0 / 0.
  friend Extended operator/(Extended a, Extended b);

  // The value rounded to a double, to nearest, ties to even. A value below the
  // normal range is rounded once, straight to the subnormal precision (as the
  // hardware does when it stores), and may become zero; that is no fault.
  // Throws OverflowError when the rounded value is 2^1024 or more.
  double ToDouble() const;

  // The value rounded to an integer, to nearest, ties to even.
  // Throws InvalidOperationError when the rounded value is 2^63 or more.
  std::int64_t ToInt64() const;

  bool IsZero() const { return significand_ == 0; }

  // For a non-zero value: the significand with its top bit set, and the
  // exponent such that value == significand() × 2^exponent().
  std::uint64_t significand() const { return significand_; }
  int exponent() const { return exponent_; }

  friend bool operator==(const Extended&, const Extended&) = default;

 private:
  constexpr Extended(std::uint64_t significand, int exponent)
      : significand_(significand), exponent_(exponent) {}

  // significand × 2^exponent (top bit set) plus a rest below its last place,
  // rounded to nearest even: `rest_vs_half` is the sign of rest - half an ulp.
  static Extended Round(std::uint64_t significand, std::int64_t exponent, int rest_vs_half);

  std::uint64_t significand_ = 0;  // 0 for zero, else top bit set
  int exponent_ = 0;
};

}  // namespace dds

#endif  // DDS_EXTENDED_H_
