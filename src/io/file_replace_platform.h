// SPDX-License-Identifier: MIT
// Between ReplaceFiles and the system it runs on: what each platform's file
// (file_replace_posix.cpp, file_replace_win32.cpp) does, and what they share
// (file_replace.cpp). Private to dds_io.
#ifndef DDS_IO_FILE_REPLACE_PLATFORM_H_
#define DDS_IO_FILE_REPLACE_PLATFORM_H_

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "file_replace.h"

namespace dds::replace {

// One ReplaceFiles call, on this platform. The constructor does steps 1 and
// 2 (resolve, lock, check), Write step 3 for one file, RenameAll step 4 and
// SyncFolders step 5; each throws FileError. The destructor removes every
// temporary still there, releases the locks and, on POSIX, gives back the
// signals' dispositions and raises a signal that the renames held back.
class Run {
 public:
  Run(std::span<const FileContents> files, const WaitNotice& on_wait);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  void Write(std::size_t index, std::string_view contents);
  void RenameAll();
  void SyncFolders();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The most files one call takes: the signal handler's slots are fixed.
inline constexpr std::size_t kMaxFiles = 8;

// ".NAME.<16 random hex digits>.tmp" for the file NAME. Where that would be
// longer than `longest` (the folder's longest name), NAME is cut short at the
// start of a character (UTF-8 on POSIX, UTF-16 on Windows), so that a name
// the folder holds always gets a temporary beside it.
std::string TemporaryName(std::string_view name, std::size_t longest);
std::wstring TemporaryName(std::wstring_view name, std::size_t longest);

// "iftable.inc and decades.inc are the same file": why the later of two
// targets that are one file is refused.
std::string SameFileReason(const std::filesystem::path& earlier,
                           const std::filesystem::path& later);

// The targets that were replaced before the one at `failed`.
std::vector<std::filesystem::path> TargetsBefore(std::span<const FileContents> files,
                                                 std::size_t failed);

}  // namespace dds::replace

#endif  // DDS_IO_FILE_REPLACE_PLATFORM_H_
