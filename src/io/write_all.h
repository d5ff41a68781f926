// SPDX-License-Identifier: MIT
// Writing bytes where every one counts: the table files and the console.
#ifndef DDS_IO_WRITE_ALL_H_
#define DDS_IO_WRITE_ALL_H_

#include <string_view>

namespace dds {

// Writes all of `text` to the descriptor `fd`, however many writes that
// takes (a pipe takes part of it, a signal interrupts one, Windows takes at
// most 1 GiB at a time). Throws std::system_error with the system's error; a
// write that makes no progress and gives no error is EIO.
void WriteAll(int fd, std::string_view text);

}  // namespace dds

#endif  // DDS_IO_WRITE_ALL_H_
