#include "Lines.h"

#include <charconv>
#include <system_error>

#include "extended.h"

namespace dds {

std::string CleanNumber(std::string_view text) {
  std::string kept;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      kept += c;
    } else if (c == '.' || c == ',') {
      kept += '.';
    }
  }
  if (kept.empty()) return " ";
  if (kept.front() == '.') kept.insert(kept.begin(), '0');
  return kept;
}

double NumberFromText(std::string_view text) {
  const std::string number = CleanNumber(text);
  if (number == " ") return 0.0;
  double value = 0.0;
  // from_chars rounds correctly however long the text is, and stops at a
  // second point, which is the reading chosen for such texts.
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value,
                                            std::chars_format::fixed);
  if (error == std::errc::result_out_of_range) {
    // Out of range both ways: a whole part of 1 or more can only be too large,
    // a value below 1 only too small, which rounds to zero and is no fault.
    const std::string_view whole = std::string_view(number).substr(0, number.find('.'));
    if (whole.find_first_not_of('0') != std::string_view::npos) throw OverflowError();
    return 0.0;
  }
  return value;
}

}  // namespace dds
