// SPDX-License-Identifier: MIT
// Warnings: a run whose files will not do what the user meant, said before
// the firmware is built with them. Each is one sentence that says why.
#ifndef DDS_WARNINGS_H_
#define DDS_WARNINGS_H_

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tables.h"

namespace dds {

// The clock above which the AD9851 is driven beyond its rating.
inline constexpr double kAd9851MaxClockHz = 180e6;

// For an entry from which NumberFromText ignored more than blanks (see
// IgnoredText): `--clock "5O" was read as 5 MHz: "O" was ignored.`, with
// `label` first. Long texts are cut short, control characters escaped.
// Nothing for an entry read whole. Throws OverflowError as NumberFromText.
std::optional<std::string> EntryWarning(std::string_view label, std::string_view text);

// The names by which every front end (the window, dds-tables, the page) calls
// the entries in its warnings and errors, so that all of them say the same
// words. In a sentence the first letter is raised: "The clock \"5O\" was read
// as 5 MHz: \"O\" was ignored."
inline constexpr std::string_view kClockEntry = "the clock";
inline constexpr std::string_view kIfEntry = "the IF";
inline constexpr std::string_view kSetEntry = "the set frequency";
inline constexpr std::string_view kMeasuredEntry = "the measured frequency";
inline constexpr std::string_view kFromEntry = "the band's lowest frequency";
inline constexpr std::string_view kToEntry = "the band's highest frequency";
inline constexpr std::string_view kLoEntry = "the LO mode";

// An entry as shown in a warning: its label, and the text typed into it.
struct Entry {
  std::string_view label;
  std::string_view text;
};

// EntryWarning of each entry that has one, in their order.
std::vector<std::string> EntryWarnings(std::initializer_list<Entry> entries);

// What the computed words say about the files, in this order: the IF word
// wrapped (the IF at or above the clock); the IF above half the clock, so an
// alias; the clock above the AD9851's 180 MHz; decade words that wrapped (the
// clock at or below those decades); decade words that are 0.
std::vector<std::string> TableWarnings(const Tables& tables);

}  // namespace dds

#endif  // DDS_WARNINGS_H_
