#include "tables.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "extended.h"
#include "file_replace.h"
#include "test_support.h"

namespace dds {
namespace {

using testing::CrLf;
using testing::Names;
using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

const std::vector<std::string> kHeader = {
    ";------------------------------------------------------------------------",
    "; PIC16F8 controlled AD9851 DDS unit for universal generator or HAM      ",
    "; radio transceiver/receiver                                             ",
    ";------------------------------------------------------------------------",
};
const std::string kRule = kHeader[0];

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// iftable.inc and decades.inc of clock "50", IF "10.7", written out by hand.
const std::string kDefaultIfTable =
    CrLf(kHeader + std::vector<std::string>{
                       "; Table of IF expressed in terms of DDS tuning word                      ",
                       kRule,
                       "",
                       "            retlw    039h     ;    10700000.000",
                       "            retlw    0B4h",
                       "            retlw    0C8h",
                       "            retlw    036h",
                       "",
                   });

std::vector<std::string> Entry(const char* b0, const char* comment, const char* b1, const char* b2,
                               const char* b3) {
  const std::string retlw = "            retlw    0";
  return {retlw + b0 + "h     ;" + comment, retlw + b1 + "h", retlw + b2 + "h", retlw + b3 + "h",
          ""};
}

const std::string kDefaultDecades = CrLf(
    kHeader +
    std::vector<std::string>{
        "; Table of decades expressed in terms of DDS tuning word                 ", kRule, ""} +
    Entry("5B", "10", "03", "00", "00") + Entry("8E", "100", "21", "00", "00") +
    Entry("8B", "1000", "4F", "01", "00") + Entry("71", "10000", "1B", "0D", "00") +
    Entry("6F", "100000", "12", "83", "00") + Entry("52", "1000000", "B8", "1E", "05") +
    Entry("33", "10000000", "33", "33", "33"));

TEST(TablesTest, DefaultsWriteTheWorkedExample) {
  ScratchDir dir;
  GenerateTables("50", "10.7", dir.path());
  const std::string if_table = ReadFile(dir / "iftable.inc");
  const std::string decades = ReadFile(dir / "decades.inc");
  EXPECT_EQ(if_table, kDefaultIfTable);
  EXPECT_EQ(decades, kDefaultDecades);
  // 12 and 42 lines, each ended by CR LF, no bare LF anywhere.
  auto count = [](const std::string& s, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(if_table, "\r\n"), 12u);
  EXPECT_EQ(count(if_table, "\n"), 12u);
  EXPECT_EQ(count(decades, "\r\n"), 42u);
  EXPECT_EQ(count(decades, "\n"), 42u);
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"decades.inc", "iftable.inc"}));
}

TEST(TablesTest, IfCommentIsRightAlignedWithThreeDecimals) {
  struct Case {
    double if_hz;
    const char* comment;
  };
  const Case cases[] = {
      {455000, "      455000.000"},
      {10.7e6, "    10700000.000"},
      {0.0625, "           0.062"},  // an exact tie at the third decimal: to even
      {0.1875, "           0.188"},
      {1e15, "1000000000000000.000"},  // wider than 16: takes the room it needs
  };
  for (const Case& c : cases) {
    const std::string text = IfTableText(4294967296.0, c.if_hz);
    const std::string line = "            retlw    0";
    const std::size_t start = text.find(";", text.find(line)) + 1;
    EXPECT_EQ(text.substr(start, text.find("\r\n", start) - start), c.comment) << c.if_hz;
  }
}

TEST(TablesTest, ZeroIfLeavesIfTableUntouched) {
  for (const char* if_text : {"0", "", "abc"}) {
    ScratchDir dir;
    WriteFile(dir / "iftable.inc", "earlier run\r\n");
    std::filesystem::last_write_time(
        dir / "iftable.inc", std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    // As the file system keeps it, at its own resolution.
    const auto old_time = std::filesystem::last_write_time(dir / "iftable.inc");
    GenerateTables("50", if_text, dir.path());
    EXPECT_EQ(ReadFile(dir / "iftable.inc"), "earlier run\r\n") << if_text;
    EXPECT_EQ(std::filesystem::last_write_time(dir / "iftable.inc"), old_time) << if_text;
    EXPECT_EQ(ReadFile(dir / "decades.inc"), kDefaultDecades) << if_text;
  }
}

TEST(TablesTest, RunsReplaceRatherThanAppend) {
  ScratchDir dir;
  WriteFile(dir / "decades.inc", std::string(5000, 'x'));
  GenerateTables("50", "10.7", dir.path());
  GenerateTables("50", "10.7", dir.path());
  EXPECT_EQ(ReadFile(dir / "iftable.inc"), kDefaultIfTable);
  EXPECT_EQ(ReadFile(dir / "decades.inc"), kDefaultDecades);
  EXPECT_EQ(Names(dir.path()).size(), 2u);
}

#ifndef _WIN32  // POSIX permission bits
TEST(TablesTest, ReplacedFileKeepsItsPermissions) {
  ScratchDir dir;
  WriteFile(dir / "decades.inc", "old");
  std::filesystem::permissions(dir / "decades.inc", std::filesystem::perms(0640));
  GenerateTables("50", "0", dir.path());
  EXPECT_EQ(std::filesystem::status(dir / "decades.inc").permissions(),
            std::filesystem::perms(0640));
}
#endif

// A failed run leaves every earlier file byte for byte and no stray file.
class FailedRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_ / "iftable.inc", "earlier iftable\r\n");
    WriteFile(dir_ / "decades.inc", "earlier decades\r\n");
  }
  void ExpectEarlierFiles(bool if_table_replaced = false) {
    EXPECT_EQ(ReadFile(dir_ / "iftable.inc"),
              if_table_replaced ? kDefaultIfTable : "earlier iftable\r\n");
    EXPECT_EQ(ReadFile(dir_ / "decades.inc"), "earlier decades\r\n");
    EXPECT_EQ(Names(dir_.path()), (std::set<std::string>{"decades.inc", "iftable.inc"}));
  }
  ScratchDir dir_;
};

TEST_F(FailedRunTest, EmptyClockIsDivisionByZero) {
  try {
    GenerateTables("", "10.7", dir_.path());
    FAIL() << "no error";
  } catch (const DivisionByZeroError& e) {
    EXPECT_STREQ(e.what(), "Floating point division by zero");
  }
  ExpectEarlierFiles();
}

TEST_F(FailedRunTest, OversizedEntryIsOverflow) {
  EXPECT_THROW(GenerateTables(std::string(400, '9'), "10.7", dir_.path()), OverflowError);
  // Fits a double in MHz, but not once it is scaled to Hz.
  EXPECT_THROW(GenerateTables("50", "1" + std::string(305, '0'), dir_.path()), OverflowError);
  ExpectEarlierFiles();
}

TEST_F(FailedRunTest, ArithmeticFaultAfterTheIfTableKeepsItComplete) {
  // Clock and IF of 1e-300 Hz: the IF word is 2^32 × 1e-300 / 1e-300, fine,
  // but the decades' stored step 2^32 / 1e-300 is beyond the double range.
  const std::string tiny = "0." + std::string(305, '0') + "1";
  EXPECT_THROW(GenerateTables(tiny, tiny, dir_.path()), OverflowError);
  EXPECT_NE(ReadFile(dir_ / "iftable.inc"), "earlier iftable\r\n");
  EXPECT_EQ(ReadFile(dir_ / "decades.inc"), "earlier decades\r\n");
  EXPECT_EQ(Names(dir_.path()).size(), 2u);
}

TEST_F(FailedRunTest, TargetHeldByADirectory) {
  std::filesystem::remove(dir_ / "decades.inc");
  std::filesystem::create_directory(dir_ / "decades.inc");
  try {
    GenerateTables("50", "10.7", dir_.path());
    FAIL() << "no error";
  } catch (const FileError& e) {
    const std::string prefix = "Cannot write " + (dir_ / "decades.inc").string() + ": ";
#ifdef _WIN32  // the system's own words, which differ between its versions
    EXPECT_EQ(std::string(e.what()).rfind(prefix, 0), 0u) << e.what();
#else
    EXPECT_EQ(e.what(), prefix + "Is a directory (system error 21)");
#endif
  }
  // iftable.inc was completed before the fault and stays complete.
  EXPECT_EQ(ReadFile(dir_ / "iftable.inc"), kDefaultIfTable);
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "decades.inc"));
  EXPECT_EQ(Names(dir_.path()), (std::set<std::string>{"decades.inc", "iftable.inc"}));
}

#ifndef _WIN32  // faults staged in a child process
TEST_F(FailedRunTest, ReadOnlyDirectory) {
  std::filesystem::permissions(dir_.path(), std::filesystem::perms(0555));
  const std::string said =
      testing::InChild([&] { GenerateTables("50", "10.7", dir_.path()); }, testing::Unprivileged());
  EXPECT_EQ(said, "Cannot write " + (dir_ / "iftable.inc").string() +
                      ": Permission denied (system error 13)");
  ExpectEarlierFiles();
}

TEST_F(FailedRunTest, FileSizeLimitCutsDecadesShort) {
  // iftable.inc (under 700 bytes) fits below the limit, decades.inc does not.
  ASSERT_LT(kDefaultIfTable.size(), 1000u);
  ASSERT_GT(kDefaultDecades.size(), 1000u);
  const std::string said = testing::InChild([&] { GenerateTables("50", "10.7", dir_.path()); },
                                            testing::FileSizeLimit(1000));
  EXPECT_EQ(said, "Cannot write " + (dir_ / "decades.inc").string() +
                      ": File too large (system error 27)");
  ExpectEarlierFiles(/*if_table_replaced=*/true);
}
#endif

TEST(TablesFaultTest, MissingDirectory) {
  ScratchDir dir;
  try {
    GenerateTables("50", "10.7", dir / "absent");
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.what(), "Cannot write " + (dir / "absent" / "iftable.inc").string() +
                            ": No such file or directory (system error 2)");
    EXPECT_EQ(e.code().value(), ENOENT);
  }
  EXPECT_TRUE(Names(dir.path()).empty());
}

}  // namespace
}  // namespace dds
