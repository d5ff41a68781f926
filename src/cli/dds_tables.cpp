// SPDX-License-Identifier: MIT
// dds-tables: the Calculate run of the calculator window, for Makefiles and
// scripts. Same texts, same arithmetic, same bytes; no display needed.
#include <cstddef>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "arguments.h"
#include "console.h"
#include "entry_error.h"
#include "file_replace.h"
#include "messages.h"
#include "read_input.h"
#include "table_files.h"
#include "uses.h"

namespace {

using cli::Format;
using cli::Mode;
using cli::Options;
using cli::UsageError;

int WriteRun(const Options& options) {
  const dds::Calculation calculation =
      dds::Calculate({options.clock, options.intermediate}, {.c_header = options.c_header});
  if (!cli::WarningsAllowRun(calculation.warnings, options.strict, "no file was written")) {
    return cli::kFailure;
  }
  dds::WriteFiles(calculation.files, options.output_dir);
  if (!options.quiet) console::Out(std::string(dds::kCompletionMessage) + "\n");
  return 0;
}

// For a result whose text and JSON list its warnings themselves: under
// --strict any warning is an error, each is printed as one, and the result
// is not.
bool StrictAllowsResult(const std::vector<std::string>& warnings, const Options& options) {
  return !options.strict || cli::WarningsAllowRun(warnings, true, "no result was printed");
}

int ReportRun(const Options& options) {
  const dds::Report report = dds::MakeReport(
      dds::ReportEntries{options.clock, options.intermediate, options.from, options.to});
  if (!StrictAllowsResult(report.warnings, options)) return cli::kFailure;
  console::Out(options.format == Format::kJson ? dds::ReportJson(report) : dds::ReportText(report));
  return 0;
}

int CalibrateRun(const Options& options) {
  const dds::Calibration calibration =
      dds::Calibrate(dds::CalibrationEntries{options.clock, options.set, options.measured});
  // The full text lists its warnings itself; the clock alone cannot.
  if ((options.quiet || options.strict) &&
      !cli::WarningsAllowRun(calibration.warnings, options.strict, "no result was printed")) {
    return cli::kFailure;
  }
  if (options.quiet) {
    console::Out(dds::ClockMegahertzText(calibration) + "\n");
  } else {
    console::Out(options.format == Format::kJson ? dds::CalibrationJson(calibration)
                                                 : dds::CalibrationText(calibration));
  }
  return 0;
}

int PlanRun(const Options& options) {
  dds::PlanEntries entries{options.clock, options.intermediate, *options.from, *options.to};
  if (options.lo) entries.lo = *options.lo;
  if (options.region) entries.region = *options.region;
  const dds::Plan plan = dds::MakePlan(entries);
  // The text and the JSON list their warnings themselves; the chart cannot.
  if ((options.format == Format::kSvg || options.strict) &&
      !cli::WarningsAllowRun(plan.warnings, options.strict, "no result was printed")) {
    return cli::kFailure;
  }
  switch (options.format) {
    case Format::kJson:
      console::Out(dds::PlanJson(plan));
      break;
    case Format::kSvg:
      console::Out(dds::PlanSvg(plan));
      break;
    case Format::kText:
      console::Out(dds::PlanText(plan));
      break;
  }
  return 0;
}

// Read no further than it takes to tell a table too large, and refuse it
// before the next file is read.
dds::TableSource ReadTable(const std::string& operand) {
  const bool standard_input = operand == "-";
  dds::TableSource source{standard_input ? std::string(dds::kStandardInputName) : operand, {}};
  source.text = standard_input ? dds::ReadStandardInputAtMost(dds::kLargestTable + 1)
                               : dds::ReadFileAtMost(operand, dds::kLargestTable + 1);
  dds::RefuseOversizedTable(source);
  return source;
}

int CheckRun(const Options& options) {
  dds::CheckEntries entries;
  for (const std::string& file : options.files) entries.files.push_back(ReadTable(file));
  entries.clock = options.check_clock;
  if (options.msb_first) entries.order = dds::ByteOrder::kMostSignificantFirst;
  const dds::Check check = dds::CheckTables(entries);
  if (!StrictAllowsResult(check.warnings, options)) return cli::kFailure;
  console::Out(options.format == Format::kJson ? dds::CheckJson(check) : dds::CheckText(check));
  return 0;
}

// Each frequency as typed, and those of standard input's lines for "-": the
// list is read before anything is tuned, and refused whole if too long.
int TuneRun(const Options& options) {
  dds::TuneEntries entries{options.clock, {}, options.tune_if};
  if (options.lo) entries.lo = *options.lo;
  std::string list;  // standard input, which the entries view
  for (const std::string& frequency : options.frequencies) {
    if (frequency != "-") {
      entries.frequencies.push_back({frequency});
      continue;
    }
    list = dds::ReadStandardInputAtMost(dds::kLargestFrequencyList + 1);
    if (list.size() > dds::kLargestFrequencyList) {
      throw std::runtime_error(dds::OversizedFrequencyList(dds::kStandardInputName));
    }
    const std::vector<dds::TuneFrequency> lines = dds::FrequencyLines(list);
    entries.frequencies.reserve(options.frequencies.size() + lines.size());
    entries.frequencies.insert(entries.frequencies.end(), lines.begin(), lines.end());
  }
  const dds::Tunings tunings = dds::Tune(entries);
  if (!StrictAllowsResult(tunings.warnings, options)) return cli::kFailure;
  console::Out(options.format == Format::kJson ? dds::TuningsJson(tunings)
                                               : dds::TuningsText(tunings));
  return 0;
}

int Run(int argc, char** argv) {
  try {
    const Options options = cli::ParseArguments(argc, argv);
    switch (options.mode) {
      case Mode::kHelp:
        console::Out(cli::HelpText());
        return 0;
      case Mode::kVersion:
        console::Out(std::string(cli::kProgram) + " " + DDS_VERSION + "\n");
        return 0;
      case Mode::kCalibrate:
        return CalibrateRun(options);
      case Mode::kReport:
        return ReportRun(options);
      case Mode::kPlan:
        return PlanRun(options);
      case Mode::kCheck:
        return CheckRun(options);
      case Mode::kTune:
        return TuneRun(options);
      case Mode::kWrite:
        break;
    }
    return WriteRun(options);
  } catch (const UsageError& e) {
    return cli::UsageFailure(e.what());
  } catch (const dds::EntryError& e) {
    return cli::UsageFailure(e.what());
  } catch (const std::exception& e) {
    cli::PrintError(e.what());
    return cli::kFailure;
  }
}

}  // namespace

int main(int argc, char** argv) {
  console::OpenMissingStandardStreams();
  // A signal held back during the renames ends the process only after the
  // message that says what they did.
  const dds::DeferredSignals deferred;
  return console::Finish(cli::kProgram, Run(argc, argv));
}
