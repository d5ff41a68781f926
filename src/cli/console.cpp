// SPDX-License-Identifier: MIT
#include "console.h"

#include <cerrno>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace console {

namespace {

int g_first_error = 0;  // errno of the first failed write, 0 while none has failed

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
#ifdef _WIN32
    const int chunk = text.size() > 0x40000000 ? 0x40000000 : static_cast<int>(text.size());
    const auto written = _write(fd, text.data(), static_cast<unsigned>(chunk));
#else
    const auto written = ::write(fd, text.data(), text.size());
#endif
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (g_first_error == 0) g_first_error = written < 0 ? errno : EIO;
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

void OpenMissingStandardStreams() {
#ifndef _WIN32
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is `fd` itself, as the lower ones are open.
    const int opened = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (opened != fd) ::_exit(1);  // cannot make the descriptors safe: do nothing at all
  }
#endif
}

void Out(std::string_view text) { WriteAll(1, text); }
void Err(std::string_view text) { WriteAll(2, text); }

int Finish(std::string_view program, int status) {
  if (g_first_error == 0) return status;
  std::string message(program);
  message += ": error: cannot write the output: ";
  message += std::strerror(g_first_error);
  message += '\n';
  WriteAll(2, message);
  return 1;
}

}  // namespace console
