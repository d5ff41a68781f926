// SPDX-License-Identifier: MIT
// Reading what the user points the program at: a file, or standard input,
// read whole up to a bound, so that a file that is no table (a disk image, a
// device that never ends) costs no more than the bound.
#ifndef DDS_IO_READ_INPUT_H_
#define DDS_IO_READ_INPUT_H_

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace dds {

// A file that could not be read, in one sentence: "Cannot read decades.inc:
// No such file or directory (system error 2).", the name as given, control
// characters escaped.
class ReadError : public std::runtime_error {
 public:
  ReadError(std::string_view name, std::error_code code);
};

// The first `limit` bytes of the file at `path` (all of it, if shorter), as
// they are: no line ends translated. Throws ReadError.
std::string ReadFileAtMost(const std::filesystem::path& path, std::size_t limit);

// The same of standard input, read to its end or to `limit`; its name in a
// ReadError is kStandardInputName.
std::string ReadStandardInputAtMost(std::size_t limit);

}  // namespace dds

#endif  // DDS_IO_READ_INPUT_H_
