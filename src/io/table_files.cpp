// SPDX-License-Identifier: MIT
#include "table_files.h"

#include <utility>
#include <vector>

#include "file_replace.h"

namespace dds {

void WriteFiles(const std::vector<OutputFile>& files, const std::filesystem::path& directory,
                const WaitNotice& on_wait) {
  std::vector<FileContents> contents;
  for (const OutputFile& file : files) {
    std::filesystem::path target(file.name);
    if (!directory.empty()) target = directory / target;
    contents.push_back({std::move(target), file.contents});
  }
  ReplaceFiles(contents, on_wait);
}

void WriteTables(const Tables& tables, const std::filesystem::path& directory, TableFiles which) {
  WriteFiles(OutputFiles(tables, which), directory);
}

void GenerateTables(std::string_view clock_text, std::string_view if_text,
                    const std::filesystem::path& directory) {
  WriteTables(ComputeTables(clock_text, if_text), directory);
}

}  // namespace dds
