// SPDX-License-Identifier: MIT
// dds-tables: the Calculate run of the calculator window, for Makefiles and
// scripts. Same texts, same arithmetic, same bytes; no display needed.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "Lines.h"
#include "calibration.h"
#include "console.h"
#include "exact.h"
#include "file_replace.h"
#include "report.h"
#include "table_files.h"
#include "tuning.h"
#include "warnings.h"

namespace {

constexpr int kFailure = 1;
constexpr int kUsageError = 2;
constexpr std::string_view kProgram = "dds-tables";

// A mistake in the arguments, found after parsing.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// CLI11's layout without its "Needs:" and "Excludes:" notes, which would
// run past 80 columns; the descriptions say it in words.
class Formatter : public CLI::Formatter {
 public:
  Formatter() { column_width(26); }
  std::string make_option_opts(const CLI::Option* option) const override {
    std::string opts;
    if (!option->get_type_name().empty()) {
      opts += ' ';
      opts += get_label(option->get_type_name());
    }
    if (!option->get_default_str().empty()) opts += "=" + option->get_default_str();
    return opts;
  }
};

struct Options {
  std::string clock = "50";
  std::string intermediate = "10.7";
  std::string output_dir;
  bool quiet = false;
  bool strict = false;
  bool c_header = false;
  bool report = false;
  bool calibrate = false;
  std::string format = "text";
  std::optional<std::string> from, to;
  std::string set, measured;
};

// The warnings of the entries a mode reads, as the options that gave them.
std::vector<std::string> EntryWarnings(const Options& options) {
  if (options.calibrate) {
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

// Options that make no sense together, and options for a mode not chosen.
void CheckCombinations(const CLI::App& app, const Options& options) {
  // The long names of the options given, gathered in one pass.
  std::vector<std::string> given_names;
  for (const CLI::Option* option : app.get_options()) {
    if (option->count() > 0 && !option->get_lnames().empty()) {
      given_names.push_back("--" + option->get_lnames().front());
    }
  }
  auto given = [&](std::string_view name) {
    return std::find(given_names.begin(), given_names.end(), name) != given_names.end();
  };
  if (options.report && options.calibrate) {
    throw UsageError("--report and --calibrate exclude each other");
  }
  const char* mode = options.report ? "--report" : options.calibrate ? "--calibrate" : nullptr;
  if (mode) {
    for (const char* writing_only : {"--output-dir", "--quiet", "--strict", "--c-header"}) {
      if (given(writing_only)) {
        throw UsageError(std::string(mode) + " writes no files: it takes no " + writing_only);
      }
    }
  } else if (given("--format")) {
    throw UsageError("--format needs --report or --calibrate");
  }
  for (const char* report_only : {"--from", "--to"}) {
    if (given(report_only) && !options.report) {
      throw UsageError(std::string(report_only) + " needs --report");
    }
  }
  for (const char* calibrate_only : {"--set", "--measured"}) {
    if (given(calibrate_only) && !options.calibrate) {
      throw UsageError(std::string(calibrate_only) + " needs --calibrate");
    }
  }
  if (options.calibrate) {
    if (given("--if")) throw UsageError("--calibrate takes no --if: it needs the clock alone");
    for (const char* needed : {"--set", "--measured"}) {
      if (!given(needed)) throw UsageError(std::string("--calibrate needs ") + needed);
    }
  }
}

int WriteRun(const Options& options, const dds::Tables& tables) {
  std::vector<std::string> warnings = EntryWarnings(options);
  for (std::string& warning : dds::TableWarnings(tables)) warnings.push_back(std::move(warning));
  if (options.strict && !warnings.empty()) {
    for (const std::string& warning : warnings) {
      console::Err(std::string(kProgram) + ": error: " + warning + "\n");
    }
    console::Err(std::string(kProgram) + ": --strict: no file was written\n");
    return kFailure;
  }
  for (const std::string& warning : warnings) {
    console::Err(std::string(kProgram) + ": warning: " + warning + "\n");
  }
  dds::WriteTables(tables, options.output_dir, {.c_header = options.c_header});
  if (!options.quiet) console::Out(std::string(dds::kCompletionMessage) + "\n");
  return 0;
}

int ReportRun(const Options& options, const dds::Tables& tables) {
  dds::Report report = dds::MakeReport(tables, ChosenBand(options, tables.clock_hz));
  const std::vector<std::string> entry_warnings = EntryWarnings(options);
  report.warnings.insert(report.warnings.begin(), entry_warnings.begin(), entry_warnings.end());
  console::Out(options.format == "json" ? dds::ReportJson(report) : dds::ReportText(report));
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
  console::Out(options.format == "json" ? dds::CalibrationJson(calibration)
                                        : dds::CalibrationText(calibration));
  return 0;
}

int UsageFailure(const std::string& mistake) {
  console::Err(std::string(kProgram) + ": " + mistake +
               "\nRun 'dds-tables --help' for more information.\n");
  return kUsageError;
}

int Run(int argc, char** argv) {
  CLI::App app{
      "Writes the AD9851 tuning-word tables iftable.inc and decades.inc of PIC firmware\n"
      "into the current directory, as the calculator window's Calculate does.",
      std::string(kProgram)};
  app.formatter(std::make_shared<Formatter>());
  app.get_formatter()->label("OPTIONS", "OPTION");
  Options options;
  auto last_wins = [](CLI::Option* option) {
    return option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  };
  last_wins(app.add_option("-c,--clock", options.clock,
                           "reference clock in MHz, read as the window reads it"))
      ->capture_default_str()
      ->type_name("TEXT");
  last_wins(app.add_option("-i,--if", options.intermediate,
                           "intermediate frequency in MHz (0: no iftable.inc)"))
      ->capture_default_str()
      ->type_name("TEXT");
  last_wins(app.add_option("-o,--output-dir", options.output_dir,
                           "write the files there, not into the current one"))
      ->type_name("DIR");
  app.add_flag("-q,--quiet", options.quiet, "print nothing on success");
  app.add_flag("--strict", options.strict, "treat every warning as an error");
  app.add_flag("--c-header", options.c_header, "also write dds_tables.h, for C firmware");
  app.add_flag("--report", options.report, "write no files: show what each word produces");
  app.add_flag("--calibrate", options.calibrate, "write no files: the true clock from --measured");
  last_wins(app.add_option("--format", options.format, "report or calibration format"))
      ->check(CLI::IsMember({"text", "json"}).description(""))  // the type name says it
      ->capture_default_str()
      ->type_name("text|json");
  last_wins(app.add_option("--from", options.from, "report: lowest summed frequency, in MHz"))
      ->type_name("MHZ");
  last_wins(app.add_option("--to", options.to, "report: highest summed frequency, in MHz"))
      ->type_name("MHZ");
  last_wins(app.add_option("--set", options.set, "calibrate: what the firmware is tuned to, MHz"))
      ->type_name("MHZ");
  last_wins(app.add_option("--measured", options.measured,
                           "calibrate: what a counter reads at --set, MHz"))
      ->type_name("MHZ");
  app.set_version_flag("-V,--version", std::string(kProgram) + " " + DDS_VERSION,
                       "show the version and exit");
  app.set_help_flag("-h,--help", "show this help and exit");
  app.footer(
      "With --report, the summed decades range by default from 10 Hz to just below\n"
      "half the clock. --calibrate -c CLOCK --set MHZ --measured MHZ prints the clock\n"
      "to type in. Exit status: 0 done, 1 failed, 2 a mistake in the arguments.");

  try {
    app.parse(argc, argv);
    CheckCombinations(app, options);
  } catch (const CLI::CallForHelp&) {
    console::Out(app.help());
    return 0;
  } catch (const CLI::CallForVersion&) {
    console::Out(std::string(kProgram) + " " + DDS_VERSION + "\n");
    return 0;
  } catch (const CLI::ParseError& e) {
    return UsageFailure(e.what());
  } catch (const UsageError& e) {
    return UsageFailure(e.what());
  }

  try {
    if (options.calibrate) return CalibrateRun(options, dds::ComputeTables(options.clock, "0"));
    const dds::Tables tables = dds::ComputeTables(options.clock, options.intermediate);
    return options.report ? ReportRun(options, tables) : WriteRun(options, tables);
  } catch (const UsageError& e) {
    return UsageFailure(e.what());
  } catch (const std::exception& e) {
    console::Err(std::string(kProgram) + ": " + e.what() + "\n");
    return kFailure;
  }
}

}  // namespace

int main(int argc, char** argv) {
  console::OpenMissingStandardStreams();
  // A signal held back during the renames ends the process only after the
  // message that says what they did.
  const dds::DeferredSignals deferred;
  return console::Finish(kProgram, Run(argc, argv));
}
