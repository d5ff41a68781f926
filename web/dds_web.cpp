// SPDX-License-Identifier: MIT
// The page's entry points into the core: plain C functions that take the
// entry texts and give back one JSON text, with every file's bytes and every
// figure already written out as the desktop program writes them.
#include <nlohmann/json.hpp>

#include <exception>
#include <string>

#include "calibration.h"
#include "entry.h"
#include "report.h"
#include "tables.h"
#include "tuning.h"
#include "warnings.h"

namespace {

// Kept until the next call, for the page to read.
std::string g_answer;

const char* Answer(const nlohmann::ordered_json& json) {
  g_answer = json.dump();
  return g_answer.c_str();
}

const char* Failure(const std::exception& e) {
  return Answer({{"ok", false}, {"error", e.what()}});
}

std::string Hz(const dds::Rational& value) { return dds::FixedText(value, 9); }

nlohmann::ordered_json ReportFigures(const dds::Report& report) {
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const dds::ReportRow& row : report.rows) {
    rows.push_back({{"name", row.name},
                    {"requested_hz", Hz(dds::ExactValue(row.requested_hz))},
                    {"hex", dds::HexWord(row.word)},
                    {"word", row.word},
                    {"actual_hz", Hz(row.actual_hz)},
                    {"error_hz", Hz(row.error_hz)}});
  }
  nlohmann::ordered_json summed = nullptr;
  if (report.band && report.summed_decades) {
    summed = {{"from_hz", report.band->from_hz},
              {"to_hz", report.band->to_hz},
              {"max_error_hz", Hz(report.summed_decades->max_error_hz)},
              {"max_error_at_hz", report.summed_decades->max_error_at_hz},
              {"min_error_hz", Hz(report.summed_decades->min_error_hz)},
              {"min_error_at_hz", report.summed_decades->min_error_at_hz}};
  }
  return {{"clock_hz", Hz(dds::ExactValue(report.clock_hz))},
          {"resolution_hz", dds::FixedText(report.resolution_hz, 15)},
          {"rows", rows},
          {"summed_decades", summed}};
}

}  // namespace

extern "C" {

// Calculate: {"ok": true, "files": [{"name", "text"}...], "report": {...},
// "warnings": [...]}, the files as the window writes them (iftable.inc only
// for an IF above 0) and dds_tables.h; or {"ok": false, "error": message}.
const char* dds_calculate(const char* clock_text, const char* if_text) {
  try {
    const dds::Tables tables = dds::ComputeTables(clock_text, if_text);
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for (const dds::OutputFile& file : dds::OutputFiles(tables, {.c_header = true})) {
      files.push_back({{"name", file.name}, {"text", file.contents}});
    }
    dds::Report report = dds::MakeReport(tables);
    std::vector<std::string> warnings =
        dds::EntryWarnings({{dds::kClockEntry, clock_text}, {dds::kIfEntry, if_text}});
    warnings.insert(warnings.end(), report.warnings.begin(), report.warnings.end());
    return Answer({{"ok", true},
                   {"message", dds::kCompletionMessage},
                   {"files", files},
                   {"report", ReportFigures(report)},
                   {"warnings", warnings}});
  } catch (const std::exception& e) {
    return Failure(e);
  }
}

// Calibration from one measurement: {"ok": true, "calibration": {the fields
// of dds-tables --calibrate --format json, with exact texts}, "warnings"};
// or {"ok": false, "error": message}.
const char* dds_calibrate(const char* clock_text, const char* set_text, const char* measured_text) {
  try {
    const dds::Tables tables = dds::ComputeTables(clock_text, "0");
    const dds::Rational set_hz = dds::ExactValue(dds::EntryHz(dds::kSetEntry, set_text));
    const std::optional<std::uint64_t> set = dds::FirmwareFrequency(set_hz);
    if (!set) {
      throw std::invalid_argument(
          "The set frequency must be a multiple of 10 Hz from 10 Hz to 99999990 Hz, a frequency "
          "the firmware tunes to (it is " +
          dds::FixedText(set_hz, 3) + " Hz).");
    }
    const dds::Calibration calibration =
        dds::Calibrate(tables, *set, dds::EntryHz(dds::kMeasuredEntry, measured_text));
    std::vector<std::string> warnings = dds::EntryWarnings({{dds::kClockEntry, clock_text},
                                                            {dds::kSetEntry, set_text},
                                                            {dds::kMeasuredEntry, measured_text}});
    warnings.insert(warnings.end(), calibration.warnings.begin(), calibration.warnings.end());
    return Answer({{"ok", true},
                   {"calibration",
                    {{"nominal_clock_hz", Hz(dds::ExactValue(calibration.nominal_clock_hz))},
                     {"set_hz", calibration.set_hz},
                     {"word", calibration.word},
                     {"hex", dds::HexWord(calibration.word)},
                     {"expected_hz", Hz(calibration.expected_hz)},
                     {"measured_hz", Hz(dds::ExactValue(calibration.measured_hz))},
                     {"clock_hz", Hz(calibration.clock_hz)},
                     {"clock_mhz", dds::ClockMegahertzText(calibration)},
                     {"offset_hz", Hz(calibration.offset_hz)},
                     {"offset_ppm", dds::FixedText(calibration.offset_ppm, 9)}}},
                   {"warnings", warnings}});
  } catch (const std::exception& e) {
    return Failure(e);
  }
}

}  // extern "C"
