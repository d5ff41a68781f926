// SPDX-License-Identifier: MIT
// dds-tables: the Calculate run of the calculator window, for Makefiles and
// scripts. Same texts, same arithmetic, same bytes; no display needed.
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "Lines.h"
#include "arguments.h"
#include "calibration.h"
#include "console.h"
#include "entry_error.h"
#include "exact.h"
#include "messages.h"
#include "report.h"
#include "tables.h"
#include "tuning.h"
#include "warnings.h"

namespace {

using cli::Format;
using cli::Mode;
using cli::Options;
using cli::UsageError;

// The warnings of the entries a mode reads, as the options that gave them.
std::vector<std::string> EntryWarnings(const Options& options) {
  if (options.mode == Mode::kCalibrate) {
    return dds::EntryWarnings(
        {{"--clock", options.clock}, {"--set", options.set}, {"--measured", options.measured}});
  }
  return dds::EntryWarnings({{"--clock", options.clock}, {"--if", options.intermediate}});
}

// Hz of a MHz text, read as the entries are.
dds::Rational HzOf(const std::string& text) {
  return dds::ExactValue(dds::HzFromMegahertz(dds::NumberFromText(text)));
}

// The band of --from and --to, each edge defaulting to the usable band's.
std::optional<dds::Band> ChosenBand(const Options& options, double clock_hz) {
  if (!options.from && !options.to) return std::nullopt;
  const std::optional<dds::Band> usable = dds::UsableBand(clock_hz);
  const dds::Rational from = options.from
                                 ? HzOf(*options.from)
                                 : dds::Rational(usable ? usable->from_hz : dds::kLowestSummedHz);
  const dds::Rational to = options.to
                               ? HzOf(*options.to)
                               : dds::Rational(usable ? usable->to_hz : dds::kHighestSummedHz);
  std::optional<dds::Band> band = dds::BandWithin(from, to);
  if (!band) {
    throw UsageError("--from and --to must leave at least one 10 Hz step within 10 Hz to " +
                     std::to_string(dds::kHighestSummedHz) + " Hz (they give " +
                     dds::FixedText(from, 3) + " to " + dds::FixedText(to, 3) + " Hz)");
  }
  return band;
}

int WriteRun(const Options& options, const dds::Tables& tables) {
  std::vector<std::string> warnings = EntryWarnings(options);
  for (std::string& warning : dds::TableWarnings(tables)) warnings.push_back(std::move(warning));
  if (!cli::WarningsAllowRun(warnings, options.strict, "no file was written")) return cli::kFailure;
  dds::WriteTables(tables, options.output_dir, {.c_header = options.c_header});
  if (!options.quiet) console::Out(std::string(dds::kCompletionMessage) + "\n");
  return 0;
}

int ReportRun(const Options& options, const dds::Tables& tables) {
  dds::Report report = dds::MakeReport(tables, ChosenBand(options, tables.clock_hz));
  const std::vector<std::string> entry_warnings = EntryWarnings(options);
  report.warnings.insert(report.warnings.begin(), entry_warnings.begin(), entry_warnings.end());
  console::Out(options.format == Format::kJson ? dds::ReportJson(report) : dds::ReportText(report));
  return 0;
}

int CalibrateRun(const Options& options, const dds::Tables& tables) {
  const dds::Rational set_hz = HzOf(options.set);
  const std::optional<std::uint64_t> set = dds::FirmwareFrequency(set_hz);
  if (!set) {
    throw UsageError("--set must give a multiple of 10 Hz from 10 Hz to " +
                     std::to_string(dds::kHighestSummedHz) +
                     " Hz, a frequency the firmware tunes to (it gives " +
                     dds::FixedText(set_hz, 3) + " Hz)");
  }
  dds::Calibration calibration =
      dds::Calibrate(tables, *set, dds::HzFromMegahertz(dds::NumberFromText(options.measured)));
  const std::vector<std::string> entry_warnings = EntryWarnings(options);
  calibration.warnings.insert(calibration.warnings.begin(), entry_warnings.begin(),
                              entry_warnings.end());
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
        return CalibrateRun(options, dds::ComputeTables(options.clock, "0"));
      case Mode::kReport:
        return ReportRun(options, dds::ComputeTables(options.clock, options.intermediate));
      case Mode::kWrite:
        break;
    }
    return WriteRun(options, dds::ComputeTables(options.clock, options.intermediate));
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
  return console::Finish(cli::kProgram, Run(argc, argv));
}
