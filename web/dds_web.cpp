// SPDX-License-Identifier: MIT
// The page's entry points into the core: plain C functions that take the
// entry texts, call the same uses as dds-tables, and give back one JSON text
// with every file's bytes, the figures as the text report shows them, and the
// JSON documents exactly as dds-tables --format json prints them.
#include <nlohmann/json.hpp>

#include <exception>
#include <string>

#include "json.h"
#include "uses.h"

namespace {

// Kept until the next call, for the page to read.
std::string g_answer;

const char* Answer(const nlohmann::ordered_json& json) {
  g_answer = dds::JsonText(json);
  return g_answer.c_str();
}

const char* Failure(const std::exception& e) {
  return Answer({{"ok", false}, {"error", e.what()}});
}

nlohmann::ordered_json ReportFigures(const dds::Report& report) {
  const dds::ReportFigures figures = dds::MakeReportFigures(report);
  nlohmann::ordered_json summed = nullptr;
  if (figures.summed) {
    summed = {
        {"from", figures.summed->from},           {"to", figures.summed->to},
        {"max_error", figures.summed->max_error}, {"max_error_at", figures.summed->max_error_at},
        {"min_error", figures.summed->min_error}, {"min_error_at", figures.summed->min_error_at}};
  }
  return {{"clock", figures.clock},
          {"tuning_step", figures.tuning_step},
          {"columns", dds::kReportColumns},
          {"rows", figures.rows},
          {"summed", summed}};
}

}  // namespace

extern "C" {

// Calculate: {"ok": true, "message", "files": [{"name", "text"}...], "report":
// {the figures of the text report}, "report_json": the text of dds-tables
// --report --format json, "warnings": [...]}, the files as the window writes
// them (iftable.inc only for an IF above 0) and dds_tables.h; or {"ok": false,
// "error": message}.
const char* dds_calculate(const char* clock_text, const char* if_text) {
  try {
    const dds::Calculation calculation = dds::Calculate({clock_text, if_text}, {.c_header = true});
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for (const dds::OutputFile& file : calculation.files) {
      files.push_back({{"name", file.name}, {"text", file.contents}});
    }
    // The report's warnings are the calculation's and the band's.
    const dds::Report report = dds::MakeReport(dds::ReportEntries{clock_text, if_text});
    return Answer({{"ok", true},
                   {"message", dds::kCompletionMessage},
                   {"files", files},
                   {"report", ReportFigures(report)},
                   {"report_json", dds::ReportJson(report)},
                   {"warnings", report.warnings}});
  } catch (const std::exception& e) {
    return Failure(e);
  }
}

// Calibration from one measurement: {"ok": true, "calibration": {the figures
// of the text}, "calibration_json": the text of dds-tables --calibrate
// --format json, "warnings"}; or {"ok": false, "error": message}.
const char* dds_calibrate(const char* clock_text, const char* set_text, const char* measured_text) {
  try {
    const dds::Calibration calibration =
        dds::Calibrate(dds::CalibrationEntries{clock_text, set_text, measured_text});
    const dds::CalibrationFigures f = dds::MakeCalibrationFigures(calibration);
    return Answer({{"ok", true},
                   {"calibration",
                    {{"nominal_clock", f.nominal_clock},
                     {"set", f.set},
                     {"hex", f.hex},
                     {"word", f.word},
                     {"expected", f.expected},
                     {"measured", f.measured},
                     {"clock", f.clock},
                     {"offset", f.offset},
                     {"offset_ppm", f.offset_ppm},
                     {"clock_mhz", f.clock_mhz}}},
                   {"calibration_json", dds::CalibrationJson(calibration)},
                   {"warnings", calibration.warnings}});
  } catch (const std::exception& e) {
    return Failure(e);
  }
}

}  // extern "C"
