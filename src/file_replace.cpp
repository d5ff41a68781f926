#include "file_replace.h"

#include <cerrno>
#include <random>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dds {

namespace {

std::string Describe(const std::filesystem::path& file, std::error_code code) {
  return "Cannot write " + file.string() + ": " + code.message() + " (system error " +
         std::to_string(code.value()) + ")";
}

// 64 random bits as hex: unguessable, so the name cannot be planted in advance
// (and the exclusive open refuses anything that is there anyway).
std::string RandomSuffix() {
  std::random_device device;
  const std::uint64_t bits = (std::uint64_t{device()} << 32) ^ device();
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string suffix(16, '0');
  for (int i = 0; i < 16; ++i)
    suffix[static_cast<std::size_t>(i)] = kDigits[(bits >> (4 * i)) & 0xF];
  return suffix;
}

std::filesystem::path TemporaryBeside(const std::filesystem::path& target) {
  std::filesystem::path name = "." + target.filename().string() + "." + RandomSuffix() + ".tmp";
  return target.parent_path() / name;
}

std::error_code LastError() { return {errno, std::generic_category()}; }

#ifdef _WIN32

std::error_code LastSystemError() {
  return {static_cast<int>(GetLastError()), std::system_category()};
}

int OpenExclusive(const std::filesystem::path& path) {
  int fd = -1;
  const errno_t error =
      _wsopen_s(&fd, path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                _SH_DENYRW, _S_IREAD | _S_IWRITE);
  if (error != 0) errno = error;
  return error == 0 ? fd : -1;
}
int WriteSome(int fd, const char* data, std::size_t size) {
  return _write(fd, data, static_cast<unsigned>(size > 0x40000000 ? 0x40000000 : size));
}
int Flush(int fd) { return _commit(fd); }
int Close(int fd) { return _close(fd); }
void Remove(const std::filesystem::path& path) { _wunlink(path.c_str()); }
void CopyPermissions(const std::filesystem::path&, int) {}  // nothing to hand on here
std::error_code MoveOver(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return {};
  }
  return LastSystemError();
}

#else

int OpenExclusive(const std::filesystem::path& path) {
  // 0666 less the umask: the permissions a plainly created file would get.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}
ssize_t WriteSome(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }
int Flush(int fd) { return ::fsync(fd); }
int Close(int fd) { return ::close(fd); }
void Remove(const std::filesystem::path& path) { ::unlink(path.c_str()); }
void CopyPermissions(const std::filesystem::path& target, int fd) {
  struct stat existing;
  // Best effort: a file we may replace but not chmod keeps the default bits.
  if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    (void)::fchmod(fd, existing.st_mode & 07777);
  }
}
std::error_code MoveOver(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return {};
  return LastError();
}

#endif

}  // namespace

FileError::FileError(const std::filesystem::path& file, std::error_code code)
    : std::runtime_error(Describe(file, code)), file_(file), code_(code) {}

void WriteWholeFile(const std::filesystem::path& target, std::string_view contents) {
  std::filesystem::path temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temporary = TemporaryBeside(target);
    fd = OpenExclusive(temporary);
    if (fd < 0 && (errno != EEXIST || attempt == 100)) throw FileError(target, LastError());
  }

  auto fail = [&](std::error_code code) {
    if (fd >= 0) Close(fd);
    Remove(temporary);
    throw FileError(target, code);
  };

  CopyPermissions(target, fd);
  const char* data = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    const auto written = WriteSome(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      fail(LastError());
    }
    if (written == 0) fail(std::make_error_code(std::errc::io_error));  // no progress, no errno
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  if (Flush(fd) != 0) fail(LastError());
  const int closed = Close(fd);
  fd = -1;
  if (closed != 0) fail(LastError());
  if (const std::error_code moved = MoveOver(temporary, target)) fail(moved);
}

}  // namespace dds
