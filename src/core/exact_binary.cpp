#include "exact_binary.h"

#include <algorithm>
#include <cmath>

#include "extended.h"

namespace dds {

namespace {

using Limbs = std::vector<std::uint32_t>;

void Trim(Limbs& a) {
  while (!a.empty() && a.back() == 0) a.pop_back();
}

Limbs FromU64(std::uint64_t v) {
  Limbs a = {static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(v >> 32)};
  Trim(a);
  return a;
}

int BitLength(const Limbs& a) {
  if (a.empty()) return 0;
  int bits = static_cast<int>(a.size() - 1) * 32;
  for (std::uint32_t top = a.back(); top; top >>= 1) ++bits;
  return bits;
}

bool Bit(const Limbs& a, int index) {
  const auto limb = static_cast<std::size_t>(index / 32);
  return limb < a.size() && ((a[limb] >> (index % 32)) & 1);
}

// Whether any of the bits below `index` is set.
bool AnyBitBelow(const Limbs& a, int index) {
  const auto whole = static_cast<std::size_t>(index / 32);
  for (std::size_t i = 0; i < std::min(whole, a.size()); ++i) {
    if (a[i]) return true;
  }
  if (whole < a.size() && index % 32) return (a[whole] & ((1u << (index % 32)) - 1)) != 0;
  return false;
}

Limbs ShiftLeft(const Limbs& a, int bits) {
  if (a.empty()) return a;
  const auto limbs = static_cast<std::size_t>(bits / 32);
  const int rest = bits % 32;
  Limbs out(limbs, 0);
  std::uint32_t carry = 0;
  for (const std::uint32_t limb : a) {
    out.push_back(rest ? (limb << rest) | carry : limb);
    carry = rest ? limb >> (32 - rest) : 0;
  }
  out.push_back(carry);
  Trim(out);
  return out;
}

Limbs ShiftRight(const Limbs& a, int bits) {
  const auto limbs = static_cast<std::size_t>(bits / 32);
  const int rest = bits % 32;
  if (limbs >= a.size()) return {};
  Limbs out;
  for (std::size_t i = limbs; i < a.size(); ++i) {
    const std::uint32_t high = i + 1 < a.size() ? a[i + 1] : 0;
    out.push_back(rest ? (a[i] >> rest) | (high << (32 - rest)) : a[i]);
  }
  Trim(out);
  return out;
}

int Compare(const Limbs& a, const Limbs& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = a.size(); i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

Limbs Add(const Limbs& a, const Limbs& b) {
  Limbs out;
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    carry += (i < a.size() ? a[i] : 0) + std::uint64_t{i < b.size() ? b[i] : 0};
    out.push_back(static_cast<std::uint32_t>(carry));
    carry >>= 32;
  }
  out.push_back(static_cast<std::uint32_t>(carry));
  Trim(out);
  return out;
}

// a - b. Precondition: a >= b.
Limbs Subtract(const Limbs& a, const Limbs& b) {
  Limbs out;
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::int64_t d = std::int64_t{a[i]} - (i < b.size() ? b[i] : 0) - borrow;
    borrow = d < 0;
    if (d < 0) d += std::int64_t{1} << 32;
    out.push_back(static_cast<std::uint32_t>(d));
  }
  Trim(out);
  return out;
}

Limbs Multiply(const Limbs& a, const Limbs& b) {
  if (a.empty() || b.empty()) return {};
  Limbs out(a.size() + b.size(), 0);
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < b.size(); ++j) {
      carry += std::uint64_t{a[i]} * b[j] + out[i + j];
      out[i + j] = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
    out[i + b.size()] = static_cast<std::uint32_t>(carry);
  }
  Trim(out);
  return out;
}

// a / divisor in place; returns the remainder.
std::uint32_t DivideSmall(Limbs& a, std::uint32_t divisor) {
  std::uint64_t rest = 0;
  for (std::size_t i = a.size(); i-- > 0;) {
    rest = (rest << 32) | a[i];
    a[i] = static_cast<std::uint32_t>(rest / divisor);
    rest %= divisor;
  }
  Trim(a);
  return static_cast<std::uint32_t>(rest);
}

std::string Decimal(Limbs a) {
  if (a.empty()) return "0";
  std::string digits;
  while (!a.empty()) {
    std::uint32_t chunk = DivideSmall(a, 1000000000u);
    for (int i = 0; i < 9 && (chunk || !a.empty()); ++i, chunk /= 10) {
      digits += static_cast<char>('0' + chunk % 10);
    }
  }
  std::reverse(digits.begin(), digits.end());
  return digits;
}

}  // namespace

ExactBinary::ExactBinary(bool negative, Limbs magnitude, int exponent)
    : negative_(negative && !magnitude.empty()),
      magnitude_(std::move(magnitude)),
      exponent_(magnitude_.empty() ? 0 : exponent) {}

ExactBinary ExactBinary::FromDouble(double value) {
  if (!std::isfinite(value)) throw InvalidOperationError();
  const Extended magnitude = Extended::FromDouble(std::fabs(value));
  if (magnitude.IsZero()) return {};
  return {value < 0, FromU64(magnitude.significand()), magnitude.exponent()};
}

ExactBinary ExactBinary::FromInteger(std::int64_t value) {
  const std::uint64_t magnitude =
      value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  return {value < 0, FromU64(magnitude), 0};
}

ExactBinary operator+(const ExactBinary& a, const ExactBinary& b) {
  if (a.IsZero()) return b;
  if (b.IsZero()) return a;
  // Bring both to the smaller exponent, where both are integers.
  const int exponent = std::min(a.exponent_, b.exponent_);
  const Limbs x = ShiftLeft(a.magnitude_, a.exponent_ - exponent);
  const Limbs y = ShiftLeft(b.magnitude_, b.exponent_ - exponent);
  if (a.negative_ == b.negative_) return {a.negative_, Add(x, y), exponent};
  const int order = Compare(x, y);
  if (order == 0) return {};
  return order > 0 ? ExactBinary(a.negative_, Subtract(x, y), exponent)
                   : ExactBinary(b.negative_, Subtract(y, x), exponent);
}

ExactBinary operator-(const ExactBinary& a, const ExactBinary& b) { return a + -b; }

ExactBinary ExactBinary::operator-() const { return {!negative_, magnitude_, exponent_}; }

ExactBinary operator*(const ExactBinary& a, const ExactBinary& b) {
  return {a.negative_ != b.negative_, Multiply(a.magnitude_, b.magnitude_),
          a.exponent_ + b.exponent_};
}

ExactBinary ExactBinary::TimesPowerOfTwo(int power) const {
  return {negative_, magnitude_, exponent_ + power};
}

std::strong_ordering operator<=>(const ExactBinary& a, const ExactBinary& b) {
  const ExactBinary difference = a - b;
  if (difference.IsZero()) return std::strong_ordering::equal;
  return difference.negative_ ? std::strong_ordering::less : std::strong_ordering::greater;
}

std::string ExactBinary::ToFixed(int decimals) const {
  Limbs scaled = magnitude_;
  for (int i = 0; i < decimals; ++i) scaled = Multiply(scaled, {10});
  Limbs units;  // the value × 10^decimals, rounded to an integer
  if (exponent_ >= 0) {
    units = ShiftLeft(scaled, exponent_);
  } else {
    const int k = -exponent_;
    units = ShiftRight(scaled, k);
    const bool half = Bit(scaled, k - 1);
    const bool above = AnyBitBelow(scaled, k - 1);
    if (half && (above || Bit(units, 0))) units = Add(units, {1});
  }
  const auto fraction_digits = static_cast<std::size_t>(decimals);
  std::string digits = Decimal(units);
  if (digits.size() <= fraction_digits) {
    digits = std::string(fraction_digits + 1 - digits.size(), '0') + digits;
  }
  const std::size_t whole_digits = digits.size() - fraction_digits;
  std::string text = negative_ && !units.empty() ? "-" : "";
  text.append(digits, 0, whole_digits);
  if (decimals > 0) {
    text += '.';
    text.append(digits, whole_digits, fraction_digits);
  }
  return text;
}

double ExactBinary::ToDouble() const {
  if (IsZero()) return 0.0;
  // The top 64 bits, with every lower bit folded into the last one: the
  // rounding to 53 bits then sees the same above/below/tie as from all bits.
  const int length = BitLength(magnitude_);
  const int drop = std::max(0, length - 64);
  const Limbs top = ShiftRight(magnitude_, drop);
  std::uint64_t bits = top.empty() ? 0 : top[0];
  if (top.size() > 1) bits |= std::uint64_t{top[1]} << 32;
  if (AnyBitBelow(magnitude_, drop)) bits |= 1;
  const double value = Extended::FromParts(bits, exponent_ + drop).ToDouble();
  return negative_ ? -value : value;
}

}  // namespace dds
