// SPDX-License-Identifier: MIT
// dds_tables.h in the hands of a C compiler and a C++ compiler, pedantic and
// warnings as errors: a small program prints the words it holds, which must
// be those that iftable.inc and decades.inc list in their retlw lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tables.h"
#include "test_support.h"

namespace dds {
namespace {

using testing::FindProgram;
using testing::ProgramResult;
using testing::ReadFile;
using testing::RunProgram;
using testing::ScratchDir;

constexpr const char* kProgramText = R"(#include <stdio.h>
#include "dds_tables.h"

int main(void) {
  int i;
#ifdef DDS_IF_WORD
  printf("%08lX\n", (unsigned long)DDS_IF_WORD);
#endif
  for (i = 0; i < 7; ++i) printf("%08lX\n", (unsigned long)dds_decade_words[i]);
  printf("%a\n", DDS_CLOCK_HZ);
  return 0;
}
)";

// The words of an include file, from its retlw lines, least significant byte
// first, as hex texts.
std::vector<std::string> WordsOf(const std::string& table) {
  std::vector<std::string> bytes, words;
  std::istringstream lines(table);
  const std::string retlw = "            retlw    0";
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(retlw, 0) == 0) bytes.push_back(line.substr(retlw.size(), 2));
  }
  for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
    words.push_back(bytes[i + 3] + bytes[i + 2] + bytes[i + 1] + bytes[i]);
  }
  return words;
}

std::string HexFloat(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

TEST(CHeaderTest, CompilesAsCAndCxxAndCarriesTheFilesWords) {
  const std::string gcc = FindProgram("gcc"), gxx = FindProgram("g++");
  if (gcc.empty() || gxx.empty()) {
    if (std::getenv("CI")) FAIL() << "gcc or g++ missing in CI";
    GTEST_SKIP() << "gcc or g++ not found";
  }
  struct Case {
    const char* clock;
    const char* if_text;
  };
  const Case cases[] = {
      {"50", "10.7"},
      {"180", "0.455"},
      {"50", "0"},  // no iftable.inc: no DDS_IF_WORD
      {"3.14159265358979", "1"},
      {"0.000001", "0"},  // a 1 Hz clock: every word wraps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.clock) + " / " + c.if_text);
    ScratchDir dir;
    const ProgramResult tables = RunProgram(
        {DDS_TABLES_PATH, "--c-header", "--quiet", "-c", c.clock, "-i", c.if_text}, dir.path());
    ASSERT_EQ(tables.exit_code, 0) << tables.err;
    std::vector<std::string> expected;
    if (std::filesystem::exists(dir / "iftable.inc"))
      expected = WordsOf(ReadFile(dir / "iftable.inc"));
    for (const std::string& word : WordsOf(ReadFile(dir / "decades.inc"))) expected.push_back(word);
    ASSERT_EQ(expected.size(), std::filesystem::exists(dir / "iftable.inc") ? 8u : 7u);
    testing::WriteFile(dir / "words.c", kProgramText);

    const std::vector<std::string> compilers[] = {
        {gcc, "-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror", "words.c", "-o", "c-words"},
        {gxx, "-x", "c++", "-std=c++11", "-Wall", "-Wextra", "-pedantic", "-Werror", "words.c",
         "-o", "cxx-words"},
    };
    for (const std::vector<std::string>& compile : compilers) {
      SCOPED_TRACE(compile[0]);
      const ProgramResult built = RunProgram(compile, dir.path());
      ASSERT_EQ(built.exit_code, 0) << built.err;
      const ProgramResult run = RunProgram({(dir / compile.back()).string()}, dir.path());
      ASSERT_EQ(run.exit_code, 0) << run.err;
      std::string words;
      for (const std::string& word : expected) words += word + "\n";
      EXPECT_EQ(run.out, words + HexFloat(ComputeTables(c.clock, c.if_text).clock_hz) + "\n");
    }
  }
}

}  // namespace
}  // namespace dds
