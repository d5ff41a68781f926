// SPDX-License-Identifier: MIT
// The run that Calculate starts: the tables of the core's OutputFiles, put on
// disk together by ReplaceFiles.
#ifndef DDS_IO_TABLE_FILES_H_
#define DDS_IO_TABLE_FILES_H_

#include <filesystem>
#include <string_view>
#include <vector>

#include "file_replace.h"
#include "tables.h"

namespace dds {

// Replaces `files` together, all or nothing, in `directory` (empty: the
// current directory) by ReplaceFiles, which calls `on_wait` where it waits
// for another run. A failure leaves every earlier file as it was, but for the
// one case ReplaceFiles spells out in its message. Throws FileError.
void WriteFiles(const std::vector<OutputFile>& files, const std::filesystem::path& directory = {},
                const WaitNotice& on_wait = {});

// WriteFiles of the OutputFiles of `tables`: with an IF of 0 an existing
// iftable.inc is left alone, content and time stamp.
void WriteTables(const Tables& tables, const std::filesystem::path& directory = {},
                 TableFiles which = {});

// One Calculate run: WriteTables(ComputeTables(clock_text, if_text)), so a
// text that cannot be read touches no file. Throws ArithmeticError or
// FileError; returns normally when done, and the caller shows
// kCompletionMessage.
void GenerateTables(std::string_view clock_text, std::string_view if_text,
                    const std::filesystem::path& directory = {});

}  // namespace dds

#endif  // DDS_IO_TABLE_FILES_H_
