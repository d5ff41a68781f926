// dds-tables run as a process, as Makefiles and scripts run it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "report.h"
#include "tables.h"
#include "test_support.h"

namespace dds {
namespace {

using testing::Names;
using testing::ProgramResult;
using testing::ReadFile;
using testing::RunProgram;
using testing::ScratchDir;
using testing::WriteFile;

const std::string kProgram = DDS_TABLES_PATH;
const std::string kDone = "Now you can compile source code with MPASM.\n";

ProgramResult RunTool(const std::vector<std::string>& args, const ScratchDir& cwd,
                      const testing::ChildSetup& setup = {}) {
  std::vector<std::string> argv = {kProgram};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, cwd.path(), setup);
}

// The files that GenerateTables itself writes for these texts.
std::pair<std::string, std::string> Expected(const char* clock, const char* if_text) {
  ScratchDir dir;
  GenerateTables(clock, if_text, dir.path());
  return {ReadFile(dir / "iftable.inc"), ReadFile(dir / "decades.inc")};
}

TEST(DdsTablesTest, WritesTheWindowsFilesIntoTheCurrentDirectory) {
  struct Case {
    std::vector<std::string> args;
    const char* clock;
    const char* if_text;
  };
  const Case cases[] = {
      {{}, "50", "10.7"},
      {{"--clock", "50 MHz", "--if", "10,7"}, "50", "10.7"},
      {{"--clock=180", "--if=.455"}, "180", "0.455"},
      {{"--clock", "-3", "--if", "1e6"}, "3", "16"},  // read as the window reads them
  };
  for (const Case& c : cases) {
    ScratchDir cwd;
    const ProgramResult result = RunTool(c.args, cwd);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, kDone);
    EXPECT_EQ(result.err, "");
    const auto [if_table, decades] = Expected(c.clock, c.if_text);
    EXPECT_EQ(ReadFile(cwd / "iftable.inc"), if_table) << c.clock;
    EXPECT_EQ(ReadFile(cwd / "decades.inc"), decades) << c.clock;
  }
}

TEST(DdsTablesTest, OutputDirAndQuiet) {
  ScratchDir cwd;
  std::filesystem::create_directory(cwd / "out");
  const ProgramResult result = RunTool({"--output-dir", "out", "--quiet", "--if", "0"}, cwd);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(Names(cwd / "out"), (std::set<std::string>{"decades.inc"}));
  EXPECT_EQ(Names(cwd.path()), (std::set<std::string>{"out"}));
}

TEST(DdsTablesTest, FailuresExitOneWithTheMessage) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--clock", ""}, "Floating point division by zero"},
      {{"--clock", "MHz"}, "Floating point division by zero"},
      {{"--if", std::string(400, '9')}, "Floating point overflow"},
      {{"--output-dir", "absent"},
       "Cannot write absent/iftable.inc: No such file or directory (system error 2)"},
  };
  for (const Case& c : cases) {
    ScratchDir cwd;
    const ProgramResult result = RunTool(c.args, cwd);
    EXPECT_EQ(result.exit_code, 1) << c.message;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "dds-tables: " + c.message + "\n");
    EXPECT_TRUE(Names(cwd.path()).empty()) << c.message;
  }
}

// Each disk fault: exit 1, a message naming the file and the system's error,
// no temporary left behind, the earlier decades.inc byte for byte.
TEST(DdsTablesTest, DiskFaultsKeepEarlierFiles) {
  struct Case {
    const char* name;
    std::function<void(const ScratchDir&)> prepare;
    testing::ChildSetup setup;
    std::string message;
  };
  const Case cases[] = {
      {"read-only directory",
       [](const ScratchDir& dir) {
         std::filesystem::permissions(dir.path(), std::filesystem::perms(0555));
       },
       testing::Unprivileged(), "Cannot write decades.inc: Permission denied (system error 13)"},
      {"file size limit", [](const ScratchDir&) {}, testing::FileSizeLimit(1000),
       "Cannot write decades.inc: File too large (system error 27)"},
      {"iftable.inc held by a directory",
       [](const ScratchDir& dir) { std::filesystem::create_directory(dir / "iftable.inc"); },
       {},
       "Cannot write iftable.inc: Is a directory (system error 21)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir cwd;
    WriteFile(cwd / "decades.inc", "earlier\r\n");
    c.prepare(cwd);
    const std::set<std::string> before = Names(cwd.path());
    const bool writes_if_table = c.message.find("iftable") != std::string::npos;
    const ProgramResult result = RunTool({"--if", writes_if_table ? "10.7" : "0"}, cwd, c.setup);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "dds-tables: " + c.message + "\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(ReadFile(cwd / "decades.inc"), "earlier\r\n");
    EXPECT_EQ(Names(cwd.path()), before);
  }
}

TEST(DdsTablesTest, ReportWritesNoFiles) {
  ScratchDir cwd;
  const ProgramResult text = RunTool({"--report", "--clock", "50 MHz"}, cwd);
  EXPECT_EQ(text.exit_code, 0) << text.err;
  EXPECT_EQ(text.out, ReportText(MakeReport("50", "10.7")));
  EXPECT_NE(text.out.find("36C8B439"), std::string::npos);

  const ProgramResult json = RunTool({"--report", "--format", "json", "--if", "0"}, cwd);
  EXPECT_EQ(json.exit_code, 0) << json.err;
  const nlohmann::json parsed = nlohmann::json::parse(json.out);
  EXPECT_EQ(parsed["clock_hz"].get<double>(), 50e6);
  EXPECT_EQ(parsed["rows"].size(), 7u);  // no IF row for an IF of 0, as no iftable.inc
  EXPECT_EQ(parsed["rows"][6]["hex"], "33333333");

  // A failing report fails as the run would.
  const ProgramResult failed = RunTool({"--report", "--clock", "0"}, cwd);
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_EQ(failed.err, "dds-tables: Floating point division by zero\n");
  EXPECT_EQ(failed.out, "");
  EXPECT_EQ(RunTool({"--format", "json"}, cwd).exit_code, 2);  // --format needs --report
  EXPECT_EQ(RunTool({"--report", "--format", "xml"}, cwd).exit_code, 2);
  EXPECT_TRUE(Names(cwd.path()).empty());
}

TEST(DdsTablesTest, UsageHelpAndVersion) {
  ScratchDir cwd;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--bogus"}, {"stray"}, {"--clock"}}) {
    const ProgramResult result = RunTool(args, cwd);
    EXPECT_EQ(result.exit_code, 2) << args[0];
    EXPECT_NE(result.err.find("Usage: dds-tables"), std::string::npos) << args[0];
  }
  const ProgramResult help = RunTool({"--help"}, cwd);
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("--output-dir"), std::string::npos);
  const ProgramResult version = RunTool({"--version"}, cwd);
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "dds-tables " DDS_VERSION "\n");
  EXPECT_TRUE(Names(cwd.path()).empty());
}

}  // namespace
}  // namespace dds
