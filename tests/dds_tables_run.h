// SPDX-License-Identifier: MIT
// dds-tables run as a process by the tests, and its messages as standard
// error shows them.
#ifndef DDS_TESTS_DDS_TABLES_RUN_H_
#define DDS_TESTS_DDS_TABLES_RUN_H_

#include <string>
#include <vector>

#include "test_support.h"

namespace dds::testing {

inline const std::string kProgram = DDS_TABLES_PATH;

inline ProgramResult RunTool(const std::vector<std::string>& args, const ScratchDir& cwd,
                             const ChildSetup& setup = {}) {
  std::vector<std::string> argv = {kProgram};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, cwd.path(), setup);
}

// A warning or error sentence as standard error shows it: lower case, no
// final stop (these all begin with "The", "These", "Cannot", "No", a file name
// or an option).
inline std::string OnStandardError(std::string sentence) {
  for (const char* word : {"The ", "These ", "Cannot ", "No "}) {
    if (sentence.rfind(word, 0) == 0) sentence[0] = static_cast<char>(sentence[0] - 'A' + 'a');
  }
  if (sentence.back() == '.') sentence.pop_back();
  return sentence;
}

}  // namespace dds::testing

#endif  // DDS_TESTS_DDS_TABLES_RUN_H_
