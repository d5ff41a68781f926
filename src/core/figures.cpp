// SPDX-License-Identifier: MIT
#include "figures.h"

#include "text.h"

namespace dds {

namespace {

// A fixed-point text with its whole part's digits grouped in threes by blanks.
std::string Grouped(const std::string& fixed) {
  const std::size_t sign = fixed[0] == '-' ? 1 : 0;
  std::size_t end = fixed.find('.');
  if (end == std::string::npos) end = fixed.size();
  std::string out = fixed.substr(0, sign);
  for (std::size_t i = sign; i < end; ++i) {
    if (i > sign && (end - i) % 3 == 0) out += ' ';
    out += fixed[i];
  }
  out.append(fixed, end, std::string::npos);
  return out;
}

Rational PowerOfTen(int power) {
  const Integer scale =
      boost::multiprecision::pow(Integer(10), static_cast<unsigned>(power < 0 ? -power : power));
  return power < 0 ? Rational(1, scale) : Rational(scale);
}

}  // namespace

std::string HzText(const Rational& hz) { return Grouped(FixedText(hz, kHzDecimals)); }

std::string HzText(std::uint64_t hz) { return Grouped(std::to_string(hz)); }

std::string MilliHzText(const Rational& hz) {
  return Grouped(FixedText(hz * 1000, kMilliHzDecimals));
}

std::string PpmText(const Rational& ppm) { return Grouped(FixedText(ppm, kPpmDecimals)); }

std::string SignificantText(const Rational& value, int digits) {
  // The place of the leading digit: 10^lead <= value < 10^(lead + 1).
  int lead = 0;
  while (value >= PowerOfTen(lead + 1)) ++lead;
  while (value < PowerOfTen(lead)) --lead;
  // Rounding may carry into a new leading digit (9.999996 to 10.0000).
  const Integer rounded = Floor(value / PowerOfTen(lead + 1 - digits) + Rational(1, 2));
  if (Rational(rounded) >= PowerOfTen(digits)) ++lead;
  const int decimals = digits - 1 - lead;
  if (decimals >= 0) return Grouped(FixedText(value, decimals));
  // Beyond the digits, zeros: the value rounded to a multiple of 10^-decimals.
  const Rational scale = PowerOfTen(-decimals);
  return Grouped(FixedText(value / scale, 0) +
                 std::string(static_cast<std::size_t>(-decimals), '0'));
}

std::string WarningFooter(const std::vector<std::string>& warnings) {
  std::string out;
  for (const std::string& warning : warnings) {
    out += '\n';
    out += Wrapped("Warning: " + warning, 78, 9);
  }
  return out;
}

}  // namespace dds
