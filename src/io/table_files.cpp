// SPDX-License-Identifier: MIT
#include "table_files.h"

#include <utility>
#include <vector>

#include "file_replace.h"

namespace dds {

void WriteTables(const Tables& tables, const std::filesystem::path& directory, TableFiles which) {
  std::vector<FileContents> files;
  for (OutputFile& file : OutputFiles(tables, which)) {
    std::filesystem::path target(file.name);
    if (!directory.empty()) target = directory / target;
    files.push_back({std::move(target), std::move(file.contents)});
  }
  ReplaceFiles(files);
}

void GenerateTables(std::string_view clock_text, std::string_view if_text,
                    const std::filesystem::path& directory) {
  WriteTables(ComputeTables(clock_text, if_text), directory);
}

}  // namespace dds
