// ExactBinary: exact signed binary fractions, sign × integer × 2^exponent,
// of any size. For reporting what tuning words really produce without any
// rounding until the value is shown.
#ifndef DDS_EXACT_BINARY_H_
#define DDS_EXACT_BINARY_H_

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

namespace dds {

class ExactBinary {
 public:
  // Zero.
  ExactBinary() = default;

  // Exact. Precondition: `value` is finite. Throws InvalidOperationError for
  // a NaN or an infinity.
  static ExactBinary FromDouble(double value);
  static ExactBinary FromInteger(std::int64_t value);

  // Exact: the sum, difference and product hold every bit.
  friend ExactBinary operator+(const ExactBinary& a, const ExactBinary& b);
  friend ExactBinary operator-(const ExactBinary& a, const ExactBinary& b);
  friend ExactBinary operator*(const ExactBinary& a, const ExactBinary& b);
  ExactBinary operator-() const;

  // value × 2^power, exact.
  ExactBinary TimesPowerOfTwo(int power) const;

  friend std::strong_ordering operator<=>(const ExactBinary& a, const ExactBinary& b);
  friend bool operator==(const ExactBinary& a, const ExactBinary& b) {
    return (a <=> b) == std::strong_ordering::equal;
  }

  bool IsZero() const { return magnitude_.empty(); }
  bool IsNegative() const { return negative_; }

  // Fixed-point text with exactly `decimals` digits after the point (none and
  // no point for 0), rounded to nearest, ties to even; "-" only before a
  // non-zero text. Precondition: decimals >= 0.
  std::string ToFixed(int decimals) const;

  // The nearest double, ties to even. Throws OverflowError beyond its range.
  double ToDouble() const;

 private:
  using Limbs = std::vector<std::uint32_t>;  // little-endian, no high zero limb
  ExactBinary(bool negative, Limbs magnitude, int exponent);

  bool negative_ = false;  // never set for zero
  Limbs magnitude_;
  int exponent_ = 0;
};

}  // namespace dds

#endif  // DDS_EXACT_BINARY_H_
