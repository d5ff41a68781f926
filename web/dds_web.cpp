// SPDX-License-Identifier: MIT
// The page's entry points into the core: plain C functions that take the
// entry texts, call the same uses as dds-tables, and give back one JSON text
// with every file's bytes, the figures as the text report shows them, and the
// JSON documents exactly as dds-tables --format json prints them.
//
// Each text comes as its UTF-8 bytes and their count, not as a C string, so
// that a NUL inside an entry is read as the core reads it everywhere else:
// as one more character, not as the end of the entry.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "check.h"
#include "json.h"
#include "plan.h"
#include "tune.h"
#include "uses.h"

namespace {

// Kept until the next call, for the page to read.
std::string g_answer;

const char* Answer(const nlohmann::ordered_json& json) {
  g_answer = dds::JsonText(json);
  return g_answer.c_str();
}

// Every entry point answers through this: the use's own answer, or its
// error. Running out of memory is said apart from the other errors, so that
// the page can tell the user which entry was too long to hold.
template <typename Use>
const char* Run(const Use& use) {
  try {
    return Answer(use());
  } catch (const std::bad_alloc&) {
    g_answer = R"({"ok": false, "too_long": true})";
    return g_answer.c_str();
  } catch (const std::exception& e) {
    return Answer({{"ok", false}, {"error", e.what()}});
  }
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

// The plan's figures as the text shows them, for the page to show under its
// chart.
nlohmann::ordered_json PlanFigures(const dds::Plan& plan) {
  const dds::PlanFigures figures = dds::MakePlanFigures(plan);
  nlohmann::ordered_json image = nullptr;
  if (figures.image) {
    image = {{"frequency", figures.image->frequency}, {"level", figures.image->level}};
  }
  return {{"band", figures.band_from + " to " + figures.band_to},
          {"lo_range", figures.lo_from + " to " + figures.lo_to},
          {"formula", dds::LoFormula(plan.lo)},
          {"max_error", figures.max_error},
          {"max_error_at", figures.max_error_at},
          {"min_error", figures.min_error},
          {"min_error_at", figures.min_error_at},
          {"image", image},
          {"columns", dds::kCrossingColumns},
          {"crossings", figures.crossings}};
}

// The check's way of asking for a clock is the command line's option; the
// page asks for it in its own words.
constexpr std::string_view kOptionHint = "give it with -c.";
constexpr std::string_view kEntryHint = "type it under \"Made for a clock of\".";

std::string PageMessage(std::string message) {
  if (message.ends_with(kOptionHint)) {
    message.replace(message.size() - kOptionHint.size(), kOptionHint.size(), kEntryHint);
  }
  return message;
}

}  // namespace

extern "C" {

// Calculate: {"ok": true, "message", "files": [{"name", "text"}...], "report":
// {the figures of the text report}, "report_json": the text of dds-tables
// --report --format json, "warnings": [...]}, the files as the window writes
// them (iftable.inc only for an IF above 0) and dds_tables.h; or {"ok": false,
// "error": message}, or {"ok": false, "too_long": true} when memory ran out.
// So do the others.
const char* dds_calculate(const char* clock, std::size_t clock_size, const char* if_text,
                          std::size_t if_size) {
  return Run([&]() -> nlohmann::ordered_json {
    const std::string_view clock_text(clock, clock_size), intermediate(if_text, if_size);
    const dds::Calculation calculation =
        dds::Calculate({clock_text, intermediate}, {.c_header = true});
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for (const dds::OutputFile& file : calculation.files) {
      files.push_back({{"name", file.name}, {"text", file.contents}});
    }
    // The report's warnings are the calculation's and the band's.
    const dds::Report report = dds::MakeReport(dds::ReportEntries{clock_text, intermediate});
    return {{"ok", true},
            {"message", dds::kCompletionMessage},
            {"files", files},
            {"report", ReportFigures(report)},
            {"report_json", dds::ReportJson(report)},
            {"warnings", report.warnings}};
  });
}

// Calibration from one measurement: {"ok": true, "calibration": {the figures
// of the text}, "calibration_json": the text of dds-tables --calibrate
// --format json, "warnings"}.
const char* dds_calibrate(const char* clock, std::size_t clock_size, const char* set,
                          std::size_t set_size, const char* measured, std::size_t measured_size) {
  return Run([&]() -> nlohmann::ordered_json {
    const dds::Calibration calibration = dds::Calibrate(
        dds::CalibrationEntries{{clock, clock_size}, {set, set_size}, {measured, measured_size}});
    const dds::CalibrationFigures f = dds::MakeCalibrationFigures(calibration);
    return {{"ok", true},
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
            {"warnings", calibration.warnings}};
  });
}

// The frequency plan: {"ok": true, "figures", "svg" and "json", the texts of
// dds-tables --plan --format svg and json, "warnings"}.
const char* dds_plan(const char* clock, std::size_t clock_size, const char* if_text,
                     std::size_t if_size, const char* from, std::size_t from_size, const char* to,
                     std::size_t to_size, const char* lo, std::size_t lo_size) {
  return Run([&]() -> nlohmann::ordered_json {
    const dds::Plan plan = dds::MakePlan(
        {{clock, clock_size}, {if_text, if_size}, {from, from_size}, {to, to_size}, {lo, lo_size}});
    return {{"ok", true},
            {"figures", PlanFigures(plan)},
            {"svg", dds::PlanSvg(plan)},
            {"json", dds::PlanJson(plan)},
            {"warnings", plan.warnings}};
  });
}

// The most bytes of a table that the check reads (more is refused), so that
// the page reads no more of an opened file than it takes to tell it too large.
std::size_t dds_largest_table() { return dds::kLargestTable; }

// The check of a pasted table, read as dds-tables --check reads standard
// input: {"ok": true, "text": the text report without its warnings, which
// the page shows apart, "json": the text of --format json, "warnings"}. An
// empty clock is none given: the tables' comments tell it.
const char* dds_check(const char* text, std::size_t text_size, const char* clock,
                      std::size_t clock_size, int msb_first) {
  return Run([&]() -> nlohmann::ordered_json {
    try {
      std::optional<std::string_view> clock_text;
      if (clock_size > 0) clock_text = std::string_view(clock, clock_size);
      const dds::Check check = dds::CheckTables(
          dds::CheckEntries{{{std::string(dds::kStandardInputName), std::string(text, text_size)}},
                            clock_text,
                            msb_first ? dds::ByteOrder::kMostSignificantFirst
                                      : dds::ByteOrder::kLeastSignificantFirst});
      dds::Check shown = check;
      shown.warnings.clear();
      return {{"ok", true},
              {"text", dds::CheckText(shown)},
              {"json", dds::CheckJson(check)},
              {"warnings", check.warnings}};
    } catch (const dds::ClockNeededError& e) {
      return {{"ok", false}, {"error", PageMessage(e.what())}};
    }
  });
}

// One frequency's word: {"ok": true, "figures": {"requested", "lo" (null
// without an IF), "columns", "rows": the summed word's and the direct word's,
// each its kind and then the cells of the text's table}, "json": the text of
// dds-tables --tune --format json, "warnings"}. An empty `lo` is no IF: the
// word is the frequency's own; else the LO's, in that mode.
const char* dds_tune(const char* clock, std::size_t clock_size, const char* if_text,
                     std::size_t if_size, const char* lo, std::size_t lo_size,
                     const char* frequency, std::size_t frequency_size) {
  return Run([&]() -> nlohmann::ordered_json {
    dds::TuneEntries entries{{clock, clock_size}, {{{frequency, frequency_size}}}};
    if (lo_size > 0) {
      entries.intermediate = std::string_view(if_text, if_size);
      entries.lo = std::string_view(lo, lo_size);
    }
    const dds::Tunings tunings = dds::Tune(entries);
    const dds::TuningFigures f = dds::MakeTuningFigures(tunings).front();
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (const auto& [kind, word] : {std::pair{"summed", &f.summed}, {"direct", &f.direct}}) {
      rows.push_back({kind, word->hex, word->word, word->actual, word->error});
    }
    nlohmann::ordered_json columns = nlohmann::ordered_json::array();
    for (std::size_t i = 1; i < dds::kTuneColumns.size(); ++i) {
      columns.push_back(dds::kTuneColumns[i]);
    }
    return {{"ok", true},
            {"figures",
             {{"requested", f.requested},
              {"lo", tunings.lo ? nlohmann::ordered_json(f.lo) : nlohmann::ordered_json(nullptr)},
              {"columns", columns},
              {"rows", rows}}},
            {"json", dds::TuningsJson(tunings)},
            {"warnings", tunings.warnings}};
  });
}

}  // extern "C"
