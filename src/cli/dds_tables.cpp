// dds-tables: the Calculate run of the calculator window, for Makefiles and
// scripts. Same texts, same arithmetic, same bytes; no display needed.
#include <CLI/CLI.hpp>

#include <exception>
#include <filesystem>
#include <string>

#include "console.h"
#include "report.h"
#include "tables.h"

namespace {

constexpr int kFailure = 1;
constexpr int kUsageError = 2;

int Run(int argc, char** argv) {
  CLI::App app{
      "Writes the AD9851 tuning-word tables iftable.inc and decades.inc for the PIC firmware.",
      "dds-tables"};
  std::string clock = "50";
  std::string intermediate = "10.7";
  std::string output_dir;
  bool quiet = false;
  bool report = false;
  std::string format = "text";
  app.add_option("--clock", clock, "reference clock in MHz, read as the window reads it")
      ->capture_default_str()
      ->type_name("TEXT");
  app.add_option("--if", intermediate, "intermediate frequency in MHz (0: iftable.inc untouched)")
      ->capture_default_str()
      ->type_name("TEXT");
  app.add_option("--output-dir", output_dir, "directory for the files (default: the current one)")
      ->type_name("DIR");
  app.add_flag("--quiet", quiet, "print nothing on success");
  CLI::Option* report_flag = app.add_flag(
      "--report", report, "write no files; show what each word really produces and its error");
  app.add_option("--format", format, "report format")
      ->check(CLI::IsMember({"text", "json"}))
      ->needs(report_flag)
      ->capture_default_str();
  app.set_version_flag("--version", std::string("dds-tables ") + DDS_VERSION);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    console::Out(app.help());
    return 0;
  } catch (const CLI::CallForVersion&) {
    console::Out(std::string("dds-tables ") + DDS_VERSION + "\n");
    return 0;
  } catch (const CLI::ParseError& e) {
    console::Err(std::string("dds-tables: ") + e.what() + "\n\n" + app.help());
    return kUsageError;
  }

  try {
    if (report) {
      const dds::Report computed = dds::MakeReport(clock, intermediate);
      console::Out(format == "json" ? dds::ReportJson(computed) : dds::ReportText(computed));
      return 0;
    }
    dds::GenerateTables(clock, intermediate, output_dir);
  } catch (const std::exception& e) {
    console::Err(std::string("dds-tables: ") + e.what() + "\n");
    return kFailure;
  }
  if (!quiet) console::Out(std::string(dds::kCompletionMessage) + "\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  console::OpenMissingStandardStreams();
  return console::Finish("dds-tables", Run(argc, argv));
}
