// SPDX-License-Identifier: MIT
#include "console.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

#include "write_all.h"

namespace console {

namespace {

int g_first_error = 0;  // errno of the first failed write, 0 while none has failed

// A failure is remembered for Finish, the first one's errno.
void Write(int fd, std::string_view text) {
  try {
    dds::WriteAll(fd, text);
  } catch (const std::system_error& e) {
    if (g_first_error == 0) g_first_error = e.code().value();
  }
}

bool Writable(int fd) {
#ifdef _WIN32
  // A handle of -1 or -2: the descriptor has no stream behind it.
  return _get_osfhandle(fd) >= 0;
#else
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags == -1 || (flags & O_ACCMODE) == O_RDONLY) return false;
#ifdef __EMSCRIPTEN__
  return true;  // its emulated streams cannot be polled
#else
  // A pipe whose reader has gone takes no more: as good as closed.
  pollfd stream{fd, POLLOUT, 0};
  return !(::poll(&stream, 1, 0) == 1 && (stream.revents & POLLERR));
#endif
#endif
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

bool OutWritable() { return Writable(1); }
bool ErrWritable() { return Writable(2); }

std::optional<std::string> TakeFailure() {
  if (g_first_error == 0) return std::nullopt;
  std::string reason = std::strerror(g_first_error);
  g_first_error = 0;
  return reason;
}

bool Failed() { return g_first_error != 0; }

void Out(std::string_view text) { Write(1, text); }
void Err(std::string_view text) { Write(2, text); }

int Finish(std::string_view program, int status) {
  if (g_first_error == 0) return status;
  std::string message(program);
  message += ": error: cannot write the output: ";
  message += std::strerror(g_first_error);
  message += '\n';
  Write(2, message);
  return 1;
}

}  // namespace console
