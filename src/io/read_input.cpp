// SPDX-License-Identifier: MIT
#include "read_input.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "file_replace.h"
#include "table_reader.h"
#include "text.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace dds {

namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

// Up to `limit` bytes from `fd`, however many reads that takes.
std::string ReadAtMost(int fd, std::size_t limit, std::string_view name) {
  std::string bytes;
  std::array<char, 1 << 16> buffer;
  while (bytes.size() < limit) {
    const std::size_t want = std::min(buffer.size(), limit - bytes.size());
#ifdef _WIN32
    const int got = _read(fd, buffer.data(), static_cast<unsigned>(want));
#else
    const ssize_t got = ::read(fd, buffer.data(), want);
#endif
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw ReadError(name, LastError());
    if (got == 0) break;
    bytes.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return bytes;
}

}  // namespace

ReadError::ReadError(std::string_view name, std::error_code code)
    : std::runtime_error("Cannot read " + EscapeControls(name) + ": " + SystemReason(code) + ".") {}

std::string ReadFileAtMost(const std::filesystem::path& path, std::size_t limit) {
  const std::string name = path.string();
#ifdef _WIN32
  int fd = -1;
  if (const errno_t error = _wsopen_s(&fd, path.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO, 0)) {
    throw ReadError(name, {error, std::generic_category()});
  }
#else
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw ReadError(name, LastError());
#endif
  struct Closer {
    int fd;
    ~Closer() {
#ifdef _WIN32
      _close(fd);
#else
      ::close(fd);
#endif
    }
  } closer{fd};
  return ReadAtMost(fd, limit, name);
}

std::string ReadStandardInputAtMost(std::size_t limit) {
#ifdef _WIN32
  // Bytes as they are, not text with its CR LF made LF and a Ctrl-Z its end.
  _setmode(0, _O_BINARY);
#endif
  return ReadAtMost(0, limit, kStandardInputName);
}

}  // namespace dds
