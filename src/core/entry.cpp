// SPDX-License-Identifier: MIT
#include "entry.h"

#include <algorithm>

#include "Lines.h"
#include "extended.h"
#include "text.h"
#include "tuning.h"

namespace dds {

namespace {

// Too large for a double: a number of some 300 digits, too long to show, so
// the message counts them. Leading zeros add nothing to its size and are not
// counted.
[[noreturn]] void ThrowTooLarge(std::string_view entry, std::string_view text) {
  const std::string number = CleanNumber(text);
  const std::string_view whole = std::string_view(number).substr(0, number.find('.'));
  const std::size_t digits = whole.size() - std::min(whole.find_first_not_of('0'), whole.size());
  throw OverflowError(Capitalized(QuotedEntry(entry, text)) + " (" + std::to_string(digits) +
                      " digits) is too large");
}

}  // namespace

std::string QuotedEntry(std::string_view entry, std::string_view text) {
  std::string quoted(entry);
  quoted += " \"";
  quoted += ShownText(text);
  quoted += '"';
  return quoted;
}

std::string ZeroEntry(std::string_view entry, std::string_view text) {
  const bool has_digits =
      std::any_of(text.begin(), text.end(), [](char c) { return KindOf(c) == CharKind::kDigit; });
  return Capitalized(QuotedEntry(entry, text)) + (has_digits ? " is 0 MHz" : " has no digits");
}

double EntryMegahertz(std::string_view entry, std::string_view text) {
  try {
    return NumberFromText(text);
  } catch (const OverflowError&) {
    ThrowTooLarge(entry, text);
  }
}

double EntryHz(std::string_view entry, std::string_view text) {
  const double megahertz = EntryMegahertz(entry, text);
  try {
    return HzFromMegahertz(megahertz);
  } catch (const OverflowError&) {
    ThrowTooLarge(entry, text);
  }
}

}  // namespace dds
