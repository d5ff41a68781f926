// SPDX-License-Identifier: MIT
#include "warnings.h"

#include "Lines.h"
#include "synthesizer.h"
#include "text.h"
#include "tuning.h"

namespace dds {

namespace {

// "10 Hz", "10 Hz and 100 Hz", "10 Hz, 100 Hz and 1 kHz".
std::string Listed(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

}  // namespace

std::optional<std::string> EntryWarning(std::string_view label, std::string_view text) {
  const std::string ignored = IgnoredText(text);
  if (ignored.empty()) return std::nullopt;
  std::string warning(label);
  warning += " \"";
  warning += ShownText(text);
  warning += "\" was read as ";
  warning += ShortestText(NumberFromText(text));
  warning += " MHz: \"";
  warning += ShownText(ignored);
  warning += "\" was ignored.";
  return warning;
}

std::vector<std::string> EntryWarnings(std::initializer_list<Entry> entries) {
  std::vector<std::string> warnings;
  for (const Entry& entry : entries) {
    if (auto warning = EntryWarning(entry.label, entry.text))
      warnings.push_back(std::move(*warning));
  }
  return warnings;
}

std::vector<std::string> TableWarnings(const Tables& tables) {
  std::vector<std::string> warnings;
  if (tables.if_word && tables.if_word->wrapped) {
    warnings.push_back(
        "The IF word wrapped: the IF is at or above the clock (to within half a tuning step), "
        "so only the low 32 bits of its word remain.");
  }
  if (tables.if_word && tables.if_hz > tables.clock_hz / 2) {
    warnings.push_back(
        "The IF is above half the clock, so the synthesizer's output there is an alias.");
  }
  if (tables.clock_hz > kMaxClockHz) {
    warnings.push_back("The clock is above the AD9851's maximum of " +
                       ShortestText(kMaxClockHz / 1e6) + " MHz.");
  }
  std::vector<std::string> wrapped, zero;
  for (std::size_t i = 0; i < std::size(kDecades); ++i) {
    const TuningWord& word = tables.decade_words[i];
    if (word.wrapped) {
      wrapped.push_back(DecadeName(kDecades[i]));
    } else if (word.word == 0) {
      zero.push_back(DecadeName(kDecades[i]));
    }
  }
  if (wrapped.size() == 1) {
    warnings.push_back("The word of " + wrapped[0] + " wrapped: the clock is at or below " +
                       wrapped[0] +
                       " (to within half a tuning step), so only the low 32 bits of its word "
                       "remain.");
  } else if (!wrapped.empty()) {
    warnings.push_back("The words of " + Listed(wrapped) +
                       " wrapped: the clock is at or below those frequencies (to within half a "
                       "tuning step), so only the low 32 bits of their words remain.");
  }
  if (zero.size() == 1) {
    warnings.push_back("The word of " + zero[0] + " is 0: " + zero[0] +
                       " is below half a tuning step, so the firmware cannot tune it.");
  } else if (!zero.empty()) {
    warnings.push_back("The words of " + Listed(zero) +
                       " are 0: those frequencies are below half a tuning step, so the firmware "
                       "cannot tune them.");
  }
  return warnings;
}

}  // namespace dds
