// SPDX-License-Identifier: MIT
#include "write_all.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace dds {

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
#ifdef _WIN32
    constexpr std::size_t kMost = 0x40000000;
    const int written =
        _write(fd, text.data(), static_cast<unsigned>(std::min(text.size(), kMost)));
#else
    const ssize_t written = ::write(fd, text.data(), text.size());
#endif
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) throw std::system_error(errno, std::generic_category());
    if (written == 0) throw std::system_error(std::make_error_code(std::errc::io_error));
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace dds
