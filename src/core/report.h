// SPDX-License-Identifier: MIT
// What the tuning words really produce: each word's actual frequency and
// error, the tuning step, and the extremes of the error of words summed from
// decades as the firmware sums them. Exact, from the same words as the files.
#ifndef DDS_REPORT_H_
#define DDS_REPORT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exact.h"
#include "summed_decades.h"
#include "tables.h"

namespace dds {

struct ReportRow {
  std::string name;     // "IF", or the decade such as "10 Hz", "10 MHz"
  double requested_hz;  // as the tables use it
  std::uint32_t word;   // as the tables list it
  Rational actual_hz;   // word × clock / 2^32
  Rational error_hz;    // actual - requested
};

struct Report {
  double clock_hz = 0;
  Rational resolution_hz;       // clock / 2^32, the frequency of one word unit
  std::vector<ReportRow> rows;  // the IF (when above 0, as in the files), then 10 Hz up
  std::optional<Band> band;     // of the summed decades; none when no band is usable
  std::optional<SummedExtremes> summed_decades;  // over `band`
  std::vector<std::string> warnings;             // one sentence each, saying why
};

// The report of `tables`. The summed decades range over `band`, by default
// UsableBand of the clock; a band that reaches half the clock or above, or
// no usable band at all, adds a warning to TableWarnings'.
// Precondition: a given band is within kLowestSummedHz … kHighestSummedHz.
// Throws only what the exact arithmetic could (never, for tables that
// ComputeTables made).
Report MakeReport(const Tables& tables, std::optional<Band> band = std::nullopt);

// A table for people, columns as wide as their contents: Hz with 9 decimals
// (rounded to nearest, ties to even), the tuning step with 15.
std::string ReportText(const Report& report);

// One JSON object: clock_hz, resolution_hz, rows (name, requested_hz, word,
// hex, actual_hz, error_hz), summed_decades (from_hz, to_hz, max_error_hz,
// max_error_at_hz, min_error_hz, min_error_at_hz; null without a band) and
// warnings. Hz are the doubles nearest to the exact values.
std::string ReportJson(const Report& report);

}  // namespace dds

#endif  // DDS_REPORT_H_
