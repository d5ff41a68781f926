// SPDX-License-Identifier: MIT
// NumberFromText against an independent conversion: the C library's strtod of
// the kept characters (digits, points and commas as points, up to a second
// point). Both must agree to the bit, or both see an overflow. NumberFromText
// reads a text as it reads the numeric text CleanNumber makes of it, which
// ties the reading to the one that is defined on that numeric text. Besides:
// IgnoredText is empty just for texts of blanks, digits and one point at
// most, and ShortestText reads back as the value.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "Lines.h"
#include "extended.h"
#include "fuzz_check.h"

namespace {

// What strtod makes of the characters NumberFromText keeps; `overflow` is set
// when that number is beyond the double range.
double Oracle(std::string_view text, bool& overflow) {
  std::string kept;
  bool point = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      kept += c;
    } else if (c == '.' || c == ',') {
      if (point) break;
      point = true;
      kept += '.';
    }
  }
  overflow = false;
  if (kept.find_first_of("0123456789") == std::string::npos) return 0;
  errno = 0;
  const double value = std::strtod(kept.c_str(), nullptr);
  overflow = errno == ERANGE && std::isinf(value);
  return value;
}

// NumberFromText, or nothing where it overflows.
std::optional<double> Read(std::string_view text) {
  try {
    return dds::NumberFromText(text);
  } catch (const dds::OverflowError&) {
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const std::string clean = dds::CleanNumber(text);
  FUZZ_CHECK(!clean.empty());
  FUZZ_CHECK(clean == " " || clean.find_first_not_of("0123456789.") == std::string::npos);
  FUZZ_CHECK(clean == " " || clean.front() != '.');

  std::size_t points = 0;
  bool only_number = true;
  for (const char c : text) {
    if (c == '.' || c == ',') ++points;
    only_number =
        only_number && ((c >= '0' && c <= '9') || c == '.' || c == ',' || c == ' ' || c == '\t');
  }
  FUZZ_CHECK(dds::IgnoredText(text).empty() == (only_number && points <= 1));

  bool overflow = false;
  const double expected = Oracle(text, overflow);
  const std::optional<double> value = Read(text);
  const std::optional<double> of_clean = Read(clean);
  FUZZ_CHECK(value.has_value() == !overflow);
  FUZZ_CHECK(of_clean.has_value() == value.has_value());
  if (value) {
    FUZZ_CHECK(std::memcmp(&*value, &expected, sizeof expected) == 0);
    FUZZ_CHECK(std::memcmp(&*value, &*of_clean, sizeof *of_clean) == 0);
    FUZZ_CHECK(!std::signbit(*value));
    if (*value == 0 || *value >= 1e-20) {  // smaller ones take long to print, not to check
      FUZZ_CHECK(dds::NumberFromText(dds::ShortestText(*value)) == *value);
    }
  }
  return 0;
}
