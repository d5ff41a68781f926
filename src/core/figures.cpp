// SPDX-License-Identifier: MIT
#include "figures.h"

#include <algorithm>

namespace dds {

std::string Grouped(std::string_view plain) {
  const std::size_t sign = !plain.empty() && plain[0] == '-' ? 1 : 0;
  const std::size_t end = std::min(plain.find('.'), plain.size());
  std::string out(plain.substr(0, sign));
  for (std::size_t i = sign; i < end; ++i) {
    if (i > sign && (end - i) % 3 == 0) out += ' ';
    out += plain[i];
  }
  out += plain.substr(end);
  return out;
}

std::string HzText(const Rational& hz) { return Grouped(FixedText(hz, kHzDecimals)); }

std::string HzText(std::uint64_t hz) { return Grouped(std::to_string(hz)); }

std::string MhzText(const Rational& hz) {
  return Grouped(FixedText(hz / 1000000, kMegahertzDecimals));
}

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

std::string Columns(const std::vector<std::vector<std::string>>& rows, std::string_view align,
                    std::size_t indent) {
  std::vector<std::size_t> width(align.size());
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) width[i] = std::max(width[i], row[i].size());
  }
  // Reserved for the widest line each, as a check's table may be megabytes.
  std::size_t widest = indent + 1;
  for (std::size_t i = 0; i < width.size(); ++i) widest += width[i] + (i > 0 ? 2 : 0);
  std::string out;
  out.reserve(widest * rows.size());
  for (const auto& row : rows) {
    std::string line(indent, ' ');
    for (std::size_t i = 0; i < row.size(); ++i) {
      const std::string pad(width[i] - row[i].size(), ' ');
      if (i > 0) line += "  ";
      line += align[i] == 'r' ? pad + row[i] : row[i] + pad;
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace dds
