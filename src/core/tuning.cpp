// SPDX-License-Identifier: MIT
#include "tuning.h"

#include <cassert>

#include "extended.h"

namespace dds {

namespace {

const Extended k65536 = Extended::FromInteger(65536);

// The low 32 bits of a non-negative 64-bit result, as the tables list them.
std::uint32_t LowWord(std::int64_t rounded) { return static_cast<std::uint32_t>(rounded); }

}  // namespace

double HzFromMegahertz(double megahertz) {
  return (Extended::FromDouble(megahertz) * Extended::FromInteger(1000000)).ToDouble();
}

std::int64_t IfTuningProduct(double clock_hz, double if_hz) {
  const Extended a = k65536 / Extended::FromDouble(clock_hz);
  const Extended b = Extended::FromDouble(if_hz) * k65536;
  return (a * b).ToInt64();
}

std::uint32_t IfTuningWord(double clock_hz, double if_hz) {
  return LowWord(IfTuningProduct(clock_hz, if_hz));
}

std::int64_t DecadeTuningProduct(double clock_hz, std::int32_t decade) {
  assert(decade >= 0);
  double step = (k65536 / Extended::FromDouble(clock_hz)).ToDouble();
  step = (k65536 * Extended::FromDouble(step)).ToDouble();
  const Extended product =
      Extended::FromInteger(static_cast<std::uint64_t>(decade)) * Extended::FromDouble(step);
  return product.ToInt64();
}

std::uint32_t DecadeTuningWord(double clock_hz, std::int32_t decade) {
  return LowWord(DecadeTuningProduct(clock_hz, decade));
}

std::string HexWord(std::uint32_t word) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex(8, '0');
  for (int i = 7; i >= 0; --i, word >>= 4) hex[static_cast<std::size_t>(i)] = kDigits[word & 0xF];
  return hex;
}

std::array<std::string, 4> TableBytes(std::string_view hex) {
  assert(hex.size() == 8);
  return {std::string(hex.substr(6, 2)), std::string(hex.substr(4, 2)),
          std::string(hex.substr(2, 2)), std::string(hex.substr(0, 2))};
}

}  // namespace dds
