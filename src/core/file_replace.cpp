// SPDX-License-Identifier: MIT
#include "file_replace.h"

#include <atomic>
#include <cerrno>
#include <optional>
#include <random>
#include <set>
#include <string>

#include "text.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <sys/random.h>
#endif
#include <unistd.h>
#endif

namespace dds {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxFiles = 8;

std::string Describe(const fs::path& file, std::string_view reason,
                     const std::vector<fs::path>& already_replaced) {
  std::string text = "Cannot write ";
  text += EscapeControls(file.string());
  text += ": ";
  text += reason;
  if (!already_replaced.empty()) {
    text += "; ";
    for (std::size_t i = 0; i < already_replaced.size(); ++i) {
      if (i > 0) text += i + 1 == already_replaced.size() ? " and " : ", ";
      text += EscapeControls(already_replaced[i].string());
    }
    text += already_replaced.size() == 1 ? " was" : " were";
    text += " already replaced";
  }
  return text;
}

std::string SystemReason(std::error_code code) {
  std::string text = code.message();
  text += " (system error ";
  text += std::to_string(code.value());
  text += ")";
  return text;
}

// 64 random bits as hex: unguessable, so the name cannot be planted in advance
// (and the exclusive open refuses anything that is there anyway).
std::string RandomSuffix() {
  std::uint64_t bits = 0;
#if defined(__linux__)
  // The kernel's generator straight away: std::random_device would reach it
  // too, by a longer way that costs a start of the program more than the rest.
  if (::getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits))
#endif
  {
    std::random_device device;
    bits = (std::uint64_t{device()} << 32) ^ device();
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string suffix(16, '0');
  for (int i = 0; i < 16; ++i)
    suffix[static_cast<std::size_t>(i)] = kDigits[(bits >> (4 * i)) & 0xF];
  return suffix;
}

fs::path TemporaryBeside(const fs::path& file) {
  std::string name = ".";
  name += file.filename().string();
  name += '.';
  name += RandomSuffix();
  name += ".tmp";
  return file.parent_path() / name;
}

std::error_code LastError() { return {errno, std::generic_category()}; }

// Where a target's new contents go, and what the earlier file hands on.
struct Destination {
  fs::path file;  // the target with every link followed
  bool exists = false;
#ifndef _WIN32
  struct stat earlier = {};
#endif
};

#ifdef _WIN32

std::error_code LastSystemError() {
  return {static_cast<int>(GetLastError()), std::system_category()};
}

Destination Resolve(const fs::path& target) {
  Destination destination{target};
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return destination;
  destination.exists = true;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    throw FileError(target, std::make_error_code(std::errc::is_a_directory));
  }
  // What an open for writing would refuse, refused before anything is written.
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    throw FileError(target, std::error_code(ERROR_ACCESS_DENIED, std::system_category()));
  }
  return destination;
}

int OpenExclusive(const fs::path& path) {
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
void Remove(const fs::path& path) { _wunlink(path.c_str()); }
void HandOn(const Destination&, int) {}  // Windows has no permission bits to copy
std::error_code MoveOver(const fs::path& from, const fs::path& to) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return {};
  }
  return LastSystemError();
}
std::error_code SyncDirectory(const fs::path&) { return {}; }  // the moves wrote through

// No signals to clean up after; the console's Ctrl+C ends the process as ever.
class SignalCleanup {
 public:
  void Register(std::size_t, const fs::path&) {}
  void Unregister(std::size_t) {}
  bool BeginRenames() { return true; }
  void EndRenames() {}
};

#else

// The kernel's rule for following a link in a sticky, world-writable folder
// (fs.protected_symlinks): only the link's owner, or a link owned by the
// folder's owner. Checked here because the chain is followed by hand.
bool MayFollow(const fs::path& link, const struct stat& link_stat) {
  struct stat folder;
  const fs::path parent = link.parent_path().empty() ? fs::path(".") : link.parent_path();
  if (::stat(parent.c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
  return !shared || link_stat.st_uid == ::geteuid() || link_stat.st_uid == folder.st_uid;
}

Destination Resolve(const fs::path& target) {
  Destination destination{target};
  for (int hops = 0;; ++hops) {
    struct stat found;
    if (::lstat(destination.file.c_str(), &found) != 0) {
      if (errno == ENOENT) return destination;  // a new file (its folder is checked on create)
      throw FileError(target, LastError());
    }
    if (!S_ISLNK(found.st_mode)) {
      if (S_ISDIR(found.st_mode)) {
        throw FileError(target, std::make_error_code(std::errc::is_a_directory));
      }
      if (!S_ISREG(found.st_mode)) throw FileError(target, "not a regular file");
      // What an open for writing would refuse (permissions, an immutable file,
      // a read-only file system), refused before anything is written.
      if (::faccessat(AT_FDCWD, destination.file.c_str(), W_OK, AT_EACCESS) != 0) {
        throw FileError(target, LastError());
      }
      destination.exists = true;
      destination.earlier = found;
      return destination;
    }
    if (hops == 40)
      throw FileError(target, std::make_error_code(std::errc::too_many_symbolic_link_levels));
    if (!MayFollow(destination.file, found)) {
      throw FileError(target, std::make_error_code(std::errc::permission_denied));
    }
    std::error_code error;
    const fs::path points_to = fs::read_symlink(destination.file, error);
    if (error) throw FileError(target, error);
    destination.file =
        points_to.is_absolute() ? points_to : destination.file.parent_path() / points_to;
  }
}

int OpenExclusive(const fs::path& path) {
  // 0666 less the umask: the permissions a plainly created file would get.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}
ssize_t WriteSome(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }
int Flush(int fd) { return ::fsync(fd); }
int Close(int fd) { return ::close(fd); }
void Remove(const fs::path& path) { ::unlink(path.c_str()); }
void HandOn(const Destination& destination, int fd) {
  if (!destination.exists) return;
  // Owner first: a change of owner may clear mode bits. Both are best effort:
  // only root may give a file away, and a file of our own may always be chmod.
  if (::fchown(fd, destination.earlier.st_uid, destination.earlier.st_gid) != 0) {
    // not root: the file stays ours, as it would be had we created it plainly
  }
  if (::fchmod(fd, destination.earlier.st_mode & 0777) != 0) {
    // keeps 0666 less the umask
  }
}
std::error_code MoveOver(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return {};
  return LastError();
}
std::error_code SyncDirectory(const fs::path& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};  // a folder we may write but not read: nothing to flush it by
  const int synced = ::fsync(fd);
  const std::error_code error = synced == 0 ? std::error_code() : LastError();
  ::close(fd);
  // Some file systems cannot flush a folder at all; that is no fault here.
  if (error == std::errc::invalid_argument || error == std::errc::not_supported) return {};
  return error;
}

// Removes the temporaries in progress when SIGINT, SIGTERM or SIGHUP comes,
// then lets the signal end the process. The handler only reads atomics and
// calls unlink, sigaction and raise, which are async-signal-safe; the names
// it unlinks were built before their files were created.
static_assert(std::atomic<const char*>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
enum Phase : int { kWriting, kRenaming, kEnding };

std::atomic<const char*> g_temporaries[kMaxFiles];
std::atomic<int> g_phase{kWriting};
std::atomic<int> g_deferred{0};  // a signal that came during the renames
struct sigaction g_previous[std::size(kSignals)];
bool g_installed[std::size(kSignals)];

void RestorePrevious(int signal) {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    if (kSignals[i] == signal && g_installed[i]) ::sigaction(signal, &g_previous[i], nullptr);
  }
}

extern "C" void OnEndingSignal(int signal) {
  int phase = kWriting;
  if (g_phase.compare_exchange_strong(phase, kEnding)) {
    for (std::atomic<const char*>& temporary : g_temporaries) {
      if (const char* name = temporary.exchange(nullptr)) ::unlink(name);
    }
    RestorePrevious(signal);
    ::raise(signal);  // delivered, with the earlier disposition, once this returns
  } else if (phase == kRenaming) {
    g_deferred.store(signal);  // the renames finish first, so the set stays whole
  }
}

class SignalCleanup {
 public:
  SignalCleanup() {
    g_phase.store(kWriting);
    g_deferred.store(0);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
      struct sigaction action = {};
      action.sa_handler = OnEndingSignal;
      action.sa_flags = SA_RESTART;
      sigfillset(&action.sa_mask);
      g_installed[i] = false;
      if (::sigaction(kSignals[i], nullptr, &g_previous[i]) != 0) continue;
      if (g_previous[i].sa_handler == SIG_IGN) continue;  // nohup: stays ignored
      g_installed[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
    }
  }
  ~SignalCleanup() {
    for (std::atomic<const char*>& temporary : g_temporaries) temporary.store(nullptr);
    for (const int signal : kSignals) RestorePrevious(signal);
    if (const int signal = g_deferred.exchange(0)) ::raise(signal);
  }
  SignalCleanup(const SignalCleanup&) = delete;
  SignalCleanup& operator=(const SignalCleanup&) = delete;

  // `name` must stay unchanged in memory until Unregister or the end.
  void Register(std::size_t slot, const fs::path& name) { g_temporaries[slot].store(name.c_str()); }
  void Unregister(std::size_t slot) { g_temporaries[slot].store(nullptr); }

  // False if a signal has already begun to end the process.
  bool BeginRenames() {
    int phase = kWriting;
    return g_phase.compare_exchange_strong(phase, kRenaming);
  }
  void EndRenames() { g_phase.store(kWriting); }
};

#endif

// One target on its way: where it goes, and its temporary while one exists.
struct Pending {
  fs::path target;
  Destination destination;
  fs::path temporary;
  bool written = false;
};

// Creates the temporary of `pending` (registered in `slot` of `cleanup`, so
// that a signal removes it) and writes and flushes `contents` to it.
void WriteTemporary(Pending& pending, std::string_view contents, SignalCleanup& cleanup,
                    std::size_t slot) {
  int fd = -1;
  for (int attempt = 0;; ++attempt) {
    pending.temporary = TemporaryBeside(pending.destination.file);
    cleanup.Register(slot, pending.temporary);  // before the file exists
    fd = OpenExclusive(pending.temporary);
    if (fd >= 0) break;
    const std::error_code error = LastError();
    cleanup.Unregister(slot);  // before the name changes
    if (error != std::errc::file_exists || attempt == 100) throw FileError(pending.target, error);
  }
  pending.written = true;  // it exists now, and must go if anything fails
  auto fail = [&](std::error_code code) {
    if (fd >= 0) Close(fd);
    throw FileError(pending.target, code);
  };
  HandOn(pending.destination, fd);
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
}

}  // namespace

FileError::FileError(const fs::path& file, std::error_code code,
                     std::vector<fs::path> already_replaced)
    : std::runtime_error(Describe(file, SystemReason(code), already_replaced)),
      file_(file),
      code_(code),
      already_replaced_(std::move(already_replaced)) {}

FileError::FileError(const fs::path& file, std::string_view reason)
    : std::runtime_error(Describe(file, reason, {})), file_(file) {}

void ReplaceFiles(std::span<const FileContents> files) {
  if (files.size() > kMaxFiles) throw std::invalid_argument("ReplaceFiles: too many files");
  SignalCleanup cleanup;
  std::vector<Pending> pending(files.size());  // sized once: the names stay where they are
  auto remove_temporaries = [&](std::size_t from) {
    for (std::size_t i = from; i < pending.size(); ++i) {
      if (pending[i].written) Remove(pending[i].temporary);
      cleanup.Unregister(i);
    }
  };

  try {
    for (std::size_t i = 0; i < files.size(); ++i) {
      pending[i].target = files[i].target;
      pending[i].destination = Resolve(files[i].target);
      WriteTemporary(pending[i], files[i].contents, cleanup, i);
    }
  } catch (...) {
    remove_temporaries(0);
    throw;
  }

  if (!cleanup.BeginRenames()) {  // a signal is ending the process
    remove_temporaries(0);
    throw FileError(files.front().target, std::make_error_code(std::errc::interrupted));
  }
  std::vector<fs::path> replaced;
  for (std::size_t i = 0; i < pending.size(); ++i) {
    if (const std::error_code error = MoveOver(pending[i].temporary, pending[i].destination.file)) {
      remove_temporaries(i);
      cleanup.EndRenames();
      throw FileError(pending[i].target, error, replaced);
    }
    cleanup.Unregister(i);
    replaced.push_back(pending[i].target);
  }
  cleanup.EndRenames();

  std::set<fs::path> folders;
  for (const Pending& p : pending) {
    const fs::path folder = p.destination.file.parent_path();
    folders.insert(folder.empty() ? fs::path(".") : folder);
  }
  for (const fs::path& folder : folders) {
    if (const std::error_code error = SyncDirectory(folder)) {
      throw FileError(folder, error, replaced);
    }
  }
}

}  // namespace dds
