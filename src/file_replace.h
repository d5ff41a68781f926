// Replacing a file so that readers see the old content or the new, never a part.
#ifndef DDS_FILE_REPLACE_H_
#define DDS_FILE_REPLACE_H_

#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace dds {

// A file that could not be written. The message names the file as the caller
// gave it and carries the system's text and code:
// "Cannot write decades.inc: Permission denied (system error 13)".
class FileError : public std::runtime_error {
 public:
  FileError(const std::filesystem::path& file, std::error_code code);
  const std::filesystem::path& file() const { return file_; }
  std::error_code code() const { return code_; }

 private:
  std::filesystem::path file_;
  std::error_code code_;
};

// Writes `contents` byte for byte (binary: no line-end translation) to a new
// temporary file in the target's directory, under a random name opened
// exclusively so that nothing planted there can be written through, flushes it
// to disk, and renames it over `target`. An existing target keeps its content
// until the rename and hands its permission bits on. On any failure the
// temporary is removed, the target is left as it was, and FileError is thrown.
void WriteWholeFile(const std::filesystem::path& target, std::string_view contents);

}  // namespace dds

#endif  // DDS_FILE_REPLACE_H_
