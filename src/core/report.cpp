// SPDX-License-Identifier: MIT
#include "report.h"

#include <algorithm>
#include <array>

#include "json.h"
#include "text.h"
#include "tuning.h"
#include "warnings.h"

namespace dds {

namespace {

constexpr int kDecimals = 9;

ReportRow Row(std::string name, double clock_hz, double requested_hz, std::uint32_t word) {
  const Rational actual = Rational(word) * ExactValue(clock_hz) * PowerOfTwo(-32);
  return {std::move(name), requested_hz, word, actual, actual - ExactValue(requested_hz)};
}

std::string Hz(const Rational& value) { return FixedText(value, kDecimals); }
std::string Hz(double value) { return Hz(ExactValue(value)); }

// Rows of cells, each column as wide as its widest cell, two blanks apart;
// the first column to the left, the others to the right.
std::string Columns(const std::vector<std::array<std::string, 6>>& rows) {
  std::array<std::size_t, 6> width{};
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) width[i] = std::max(width[i], row[i].size());
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line = row[0] + std::string(width[0] - row[0].size(), ' ');
    for (std::size_t i = 1; i < row.size(); ++i) {
      line += std::string(2 + width[i] - row[i].size(), ' ') + row[i];
    }
    out += line + '\n';
  }
  return out;
}

}  // namespace

Report MakeReport(const Tables& tables, std::optional<Band> band) {
  Report report;
  report.clock_hz = tables.clock_hz;
  report.resolution_hz = ExactValue(tables.clock_hz) * PowerOfTwo(-32);
  report.warnings = TableWarnings(tables);
  if (tables.if_word) {
    report.rows.push_back(Row("IF", tables.clock_hz, tables.if_hz, tables.if_word->word));
  }
  for (std::size_t i = 0; i < std::size(kDecades); ++i) {
    report.rows.push_back(
        Row(DecadeName(kDecades[i]), tables.clock_hz, kDecades[i], tables.decade_words[i].word));
  }

  report.band = band ? band : UsableBand(tables.clock_hz);
  if (!report.band) {
    report.warnings.push_back(
        "The clock is 20 Hz or less, so no frequency from 10 Hz up is below half of it: the "
        "report has no summed-decade figures.");
    return report;
  }
  if (Rational(report.band->to_hz) * 2 >= ExactValue(tables.clock_hz)) {
    report.warnings.push_back("The band reaches " + std::to_string(report.band->to_hz) +
                              " Hz, at or above half the clock, where the synthesizer's output "
                              "is an alias.");
  }
  report.summed_decades =
      FindSummedExtremes(tables.clock_hz, DecadeWordValues(tables), *report.band);
  return report;
}

std::string ReportText(const Report& report) {
  std::string out = "Clock:        " + Hz(report.clock_hz) + " Hz\n";
  out += "Tuning step:  " + FixedText(report.resolution_hz, 15) + " Hz (clock / 2^32)\n\n";
  std::vector<std::array<std::string, 6>> cells = {
      {"Word", "Requested Hz", "Hex", "Decimal", "Actual Hz", "Error Hz"}};
  for (const ReportRow& row : report.rows) {
    cells.push_back({row.name, Hz(row.requested_hz), HexWord(row.word), std::to_string(row.word),
                     Hz(row.actual_hz), Hz(row.error_hz)});
  }
  out += Columns(cells);
  if (report.band && report.summed_decades) {
    const SummedExtremes& summed = *report.summed_decades;
    const std::string max = Hz(summed.max_error_hz), min = Hz(summed.min_error_hz);
    const std::size_t width = std::max(max.size(), min.size());
    out += "\nSummed decades: every 10 Hz from " + std::to_string(report.band->from_hz) +
           " Hz to " + std::to_string(report.band->to_hz) +
           " Hz, each word summed\nfrom the decade words as the firmware sums them (modulo "
           "2^32):\n";
    out += "  maximum error:  ";
    out += std::string(width - max.size(), ' ') + max + " Hz, first at " +
           std::to_string(summed.max_error_at_hz) + " Hz\n";
    out += "  minimum error:  ";
    out += std::string(width - min.size(), ' ') + min + " Hz, first at " +
           std::to_string(summed.min_error_at_hz) + " Hz\n";
  }
  for (const std::string& warning : report.warnings) {
    out += '\n';
    out += Wrapped("Warning: " + warning, 78, 9);
  }
  return out;
}

std::string ReportJson(const Report& report) {
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const ReportRow& row : report.rows) {
    rows.push_back({{"name", row.name},
                    {"requested_hz", row.requested_hz},
                    {"word", row.word},
                    {"hex", HexWord(row.word)},
                    {"actual_hz", NearestDouble(row.actual_hz)},
                    {"error_hz", NearestDouble(row.error_hz)}});
  }
  nlohmann::ordered_json summed = nullptr;
  if (report.band && report.summed_decades) {
    const SummedExtremes& s = *report.summed_decades;
    summed = {{"from_hz", report.band->from_hz},
              {"to_hz", report.band->to_hz},
              {"max_error_hz", NearestDouble(s.max_error_hz)},
              {"max_error_at_hz", s.max_error_at_hz},
              {"min_error_hz", NearestDouble(s.min_error_hz)},
              {"min_error_at_hz", s.min_error_at_hz}};
  }
  const nlohmann::ordered_json json = {
      {"clock_hz", report.clock_hz},
      {"resolution_hz", NearestDouble(report.resolution_hz)},
      {"rows", rows},
      {"summed_decades", summed},
      {"warnings", report.warnings},
  };
  return JsonText(json);
}

}  // namespace dds
