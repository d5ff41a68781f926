// SPDX-License-Identifier: MIT
#include "file_replace.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>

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
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/capability.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#endif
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

std::error_code LastError() { return {errno, std::generic_category()}; }

// Writes all of `text`, however many writes that takes. Throws system_error.
void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
#ifdef _WIN32
    const int written = _write(
        fd, text.data(), static_cast<unsigned>(std::min<std::size_t>(text.size(), 0x40000000)));
#else
    const ssize_t written = ::write(fd, text.data(), text.size());
#endif
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) throw std::system_error(LastError());
    // No progress and no errno: no reason to expect any from a retry.
    if (written == 0) throw std::system_error(std::make_error_code(std::errc::io_error));
    text.remove_prefix(static_cast<std::size_t>(written));
  }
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

// ".NAME.<16 random hex digits>.tmp" for the file NAME. Where that would be
// longer than `longest` (the folder's longest name), NAME is cut short at the
// start of a character, so that a name the folder holds always gets a
// temporary beside it.
template <class Char>
std::basic_string<Char> TemporaryName(std::basic_string_view<Char> name, std::size_t longest) {
  const std::string tail = "." + RandomSuffix() + ".tmp";
  std::size_t keep = name.size();
  if (1 + keep + tail.size() > longest) {
    keep = longest > 1 + tail.size() ? longest - 1 - tail.size() : 0;
    if constexpr (sizeof(Char) == 1) {  // UTF-8: not within a sequence
      while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    } else {  // UTF-16: not between the two halves of a surrogate pair
      if (keep > 0 && name[keep - 1] >= 0xD800 && name[keep - 1] <= 0xDBFF) --keep;
    }
  }
  std::basic_string<Char> temporary(1, Char('.'));
  temporary.append(name.substr(0, keep));
  for (const char c : tail) temporary.push_back(static_cast<Char>(c));
  return temporary;
}

// "iftable.inc and decades.inc are the same file": why the later of two
// targets that are one file is refused.
std::string SameFileReason(const fs::path& earlier, const fs::path& later) {
  return EscapeControls(earlier.string()) + " and " + EscapeControls(later.string()) +
         " are the same file";
}

// The targets that were replaced before the one at `failed`.
std::vector<fs::path> TargetsBefore(std::span<const FileContents> files, std::size_t failed) {
  std::vector<fs::path> targets;
  for (std::size_t i = 0; i < failed; ++i) targets.push_back(files[i].target);
  return targets;
}

#ifdef _WIN32

std::error_code LastSystemError() {
  return {static_cast<int>(GetLastError()), std::system_category()};
}

// A folder of the run, and the named mutex that serialises the runs into it:
// Windows cannot lock a folder itself, and a lock file would stay behind.
struct Folder {
  fs::path path;  // as the target gave it, "." for none
  bool known = false;
  DWORD volume = 0;
  std::uint64_t index = 0;  // the folder's file index on its volume
  HANDLE mutex = nullptr;

  Folder() = default;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder() {
    if (mutex) {
      ReleaseMutex(mutex);
      CloseHandle(mutex);
    }
  }
  bool operator<(const Folder& other) const {
    return std::tie(volume, index) < std::tie(other.volume, other.index);
  }
};

std::unique_ptr<Folder> OpenFolder(const fs::path& path) {
  auto folder = std::make_unique<Folder>();
  folder->path = path;
  const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return folder;  // creating the file will say why
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileInformationByHandle(handle, &information)) {
    folder->known = true;
    folder->volume = information.dwVolumeSerialNumber;
    folder->index = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
  }
  CloseHandle(handle);
  return folder;
}

void Lock(Folder& folder) {
  if (!folder.known) return;
  wchar_t name[64];
  swprintf(name, std::size(name), L"Local\\dds-tables-folder-%08lx-%016llx",
           static_cast<unsigned long>(folder.volume),
           static_cast<unsigned long long>(folder.index));
  folder.mutex = CreateMutexW(nullptr, FALSE, name);
  if (!folder.mutex) return;  // no lock to be had: the run goes ahead, as it did before locks
  // An abandoned mutex (its run was killed) is ours all the same.
  const DWORD waited = WaitForSingleObject(folder.mutex, INFINITE);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(folder.mutex);
    folder.mutex = nullptr;
  }
}

bool SameName(const fs::path& a, const fs::path& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

class Signals;

class Run {
 public:
  Run(std::span<const FileContents> files, Signals&) : files_(files), places_(files.size()) {
    for (std::size_t i = 0; i < files.size(); ++i) {
      const fs::path& target = files[i].target;
      const fs::path path = target.has_parent_path() ? target.parent_path() : fs::path(".");
      places_[i].folder = FolderAt(path);
      places_[i].name = target.filename();
      for (std::size_t j = 0; j < i; ++j) {
        if (places_[j].folder == places_[i].folder && SameName(places_[j].name, places_[i].name)) {
          throw FileError(target, SameFileReason(files[j].target, target));
        }
      }
    }
    // One order for every run, so that two runs cannot each wait for the other.
    std::vector<Folder*> order;
    for (const auto& folder : folders_) order.push_back(folder.get());
    std::sort(order.begin(), order.end(), [](Folder* a, Folder* b) { return *a < *b; });
    for (Folder* folder : order) Lock(*folder);
    for (std::size_t i = 0; i < files.size(); ++i) Examine(i);
  }
  ~Run() {
    for (const Place& place : places_) {
      if (!place.temporary.empty()) _wunlink(place.temporary.c_str());
    }
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  void Write(std::size_t index, std::string_view contents) {
    Place& place = places_[index];
    const fs::path& target = files_[index].target;
    int fd = -1;
    for (int attempt = 0;; ++attempt) {
      const std::wstring name = TemporaryName<wchar_t>(place.name.native(), 255);
      place.temporary = place.folder->path / name;
      const errno_t error = _wsopen_s(&fd, place.temporary.c_str(),
                                      _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                                      _SH_DENYRW, _S_IREAD | _S_IWRITE);
      if (error == 0) break;
      place.temporary.clear();
      if (error != EEXIST || attempt == 100) {
        throw FileError(target, std::error_code(error, std::generic_category()));
      }
    }
    try {
      WriteAll(fd, contents);
    } catch (const std::system_error& e) {
      _close(fd);
      throw FileError(target, e.code());
    }
    if (_commit(fd) != 0) {
      const std::error_code error = LastError();
      _close(fd);
      throw FileError(target, error);
    }
    if (_close(fd) != 0) throw FileError(target, LastError());
  }

  void RenameAll() {
    for (std::size_t i = 0; i < places_.size(); ++i) {
      Place& place = places_[i];
      if (!MoveFileExW(place.temporary.c_str(), (place.folder->path / place.name).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        throw FileError(files_[i].target, LastSystemError(), TargetsBefore(files_, i));
      }
      place.temporary.clear();
    }
  }

  void SyncFolders() {}  // the moves wrote through

 private:
  struct Place {
    Folder* folder = nullptr;
    fs::path name;
    fs::path temporary;  // while it exists
  };

  // What an open for writing would refuse, refused before anything is written.
  void Examine(std::size_t index) {
    const fs::path& target = files_[index].target;
    const Place& place = places_[index];
    const DWORD attributes = GetFileAttributesW((place.folder->path / place.name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      throw FileError(target, std::make_error_code(std::errc::is_a_directory));
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) {
      throw FileError(target, std::error_code(ERROR_ACCESS_DENIED, std::system_category()));
    }
  }

  // The folder of `path`, one for each folder however it is spelled.
  Folder* FolderAt(const fs::path& path) {
    for (const auto& folder : folders_) {
      if (folder->path == path) return folder.get();
    }
    std::unique_ptr<Folder> opened = OpenFolder(path);
    for (const auto& folder : folders_) {
      if (opened->known && folder->known && !(*opened < *folder) && !(*folder < *opened)) {
        return folder.get();
      }
    }
    folders_.push_back(std::move(opened));
    return folders_.back().get();
  }

  std::span<const FileContents> files_;
  std::vector<std::unique_ptr<Folder>> folders_;
  std::vector<Place> places_;
};

// No signals to clean up after; the console's Ctrl+C ends the process as ever.
class Signals {
 public:
  bool BeginRenames() { return true; }
  void EndRenames() {}
};

#else  // POSIX

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_ = -1;
};

// Emscripten's file system knows no effective ids, and refuses the flag.
#ifdef __EMSCRIPTEN__
constexpr int kAccessAsEffectiveUser = 0;
#else
constexpr int kAccessAsEffectiveUser = AT_EACCESS;
#endif

// A folder of the run, held open: every name in it is reached relative to it,
// so that no path is ever longer than one link's text.
struct Folder {
  Descriptor fd;
  bool readable = false;  // opened for reading: it can be locked and flushed
  struct stat status = {};
  std::string shown;  // its path, for messages
  std::optional<bool> in_proc;
  std::optional<bool> frozen;  // append-only or immutable

  bool operator<(const Folder& other) const {
    return std::tie(status.st_dev, status.st_ino) <
           std::tie(other.status.st_dev, other.status.st_ino);
  }
  bool operator==(const Folder& other) const {
    return status.st_dev == other.status.st_dev && status.st_ino == other.status.st_ino;
  }
};
using FolderPtr = std::shared_ptr<Folder>;

FolderPtr OpenFolder(int at, const std::string& path, std::string shown, const fs::path& target) {
  auto folder = std::make_shared<Folder>();
  folder->shown = std::move(shown);
  int fd = ::openat(at, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  folder->readable = fd >= 0;
#ifdef O_PATH
  // A folder we may write but not read: reachable all the same, but it can
  // neither be locked nor flushed.
  if (fd < 0 && errno == EACCES) fd = ::openat(at, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#endif
  if (fd < 0) throw FileError(target, LastError());
  folder->fd = Descriptor(fd);
  if (::fstat(fd, &folder->status) != 0) throw FileError(target, LastError());
  return folder;
}

// /proc's links (/proc/self/fd/1, which /dev/stdout names) are not paths:
// their text is only a description, "/home/me/log (deleted)" or "pipe:[42]".
bool InProc(Folder& folder) {
#if defined(__linux__)
  if (!folder.in_proc) {
    struct statfs system;
    folder.in_proc = ::fstatfs(folder.fd.get(), &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
  }
  return *folder.in_proc;
#else
  (void)folder;
  return false;
#endif
}

// The kernel's rule for following a link in a sticky, world-writable folder
// (fs.protected_symlinks): only the link's owner, or a link owned by the
// folder's owner. Checked here because the chain is followed by hand.
bool MayFollow(const Folder& folder, const struct stat& link) {
  const bool shared = (folder.status.st_mode & S_ISVTX) && (folder.status.st_mode & S_IWOTH);
  return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.status.st_uid;
}

std::string ReadLink(int folder, const std::string& name, const fs::path& target) {
  std::string text(256, '\0');
  for (;;) {
    const ssize_t length = ::readlinkat(folder, name.c_str(), text.data(), text.size());
    if (length < 0) throw FileError(target, LastError());
    if (static_cast<std::size_t>(length) < text.size()) {
      text.resize(static_cast<std::size_t>(length));
      return text;
    }
    text.resize(text.size() * 2);
  }
}

// Root (CAP_FOWNER) may rename over any file in a sticky folder.
bool MayRenameAnyFile() {
#if defined(__linux__)
  __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return ::geteuid() == 0;
  return (data[CAP_TO_INDEX(CAP_FOWNER)].effective & CAP_TO_MASK(CAP_FOWNER)) != 0;
#else
  return ::geteuid() == 0;
#endif
}

// What the kernel tells of a file that would make renaming over it, or out
// of its folder, fail: append-only or immutable, or the root of a mount (a
// file bind-mounted into a container). Unknown where it cannot tell.
struct Attributes {
  bool append_or_immutable = false;
  bool mount_root = false;
};

Attributes AttributesOf(int folder, const char* name, const struct stat& status,
                        const struct stat& folder_status) {
  Attributes attributes;
  // A mount point of another file system shows by its device.
  attributes.mount_root = status.st_dev != folder_status.st_dev;
#if defined(__linux__)
  struct statx extended;
  const int flags = AT_SYMLINK_NOFOLLOW | (*name ? 0 : AT_EMPTY_PATH);
  if (::statx(folder, name, flags, 0, &extended) != 0) return attributes;
  constexpr std::uint64_t kFrozen = STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE;
  if ((extended.stx_attributes_mask & kFrozen) == kFrozen) {
    attributes.append_or_immutable = (extended.stx_attributes & kFrozen) != 0;
  } else {
    // A file system that does not report them by statx may still have them.
    const int fd = ::openat(folder, *name ? name : ".",
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    int inode_flags = 0;
    if (fd >= 0) {
      if (::ioctl(fd, FS_IOC_GETFLAGS, &inode_flags) == 0) {
        attributes.append_or_immutable = (inode_flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
      }
      ::close(fd);
    }
  }
#ifdef STATX_ATTR_MOUNT_ROOT
  // A bind mount from the same file system has its folder's device number.
  if (extended.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) {
    attributes.mount_root = (extended.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  }
#endif
#else
  (void)folder;
  (void)name;
#endif
  return attributes;
}

constexpr int kMaxLinks = 40;  // as the kernel's ELOOP

// Removes the temporaries in progress when SIGINT, SIGTERM or SIGHUP comes,
// then lets the signal end the process. The handler only reads atomics and
// calls unlinkat, sigaction and raise, which are async-signal-safe; the names
// it unlinks were built before their files were created.
struct Temporary {
  int folder = -1;
  std::string name;
};

static_assert(std::atomic<const Temporary*>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
enum Phase : int { kWriting, kRenaming, kEnding };

std::atomic<const Temporary*> g_temporaries[kMaxFiles];
std::atomic<int> g_phase{kWriting};
std::atomic<int> g_deferred{0};  // a signal that came during the renames
struct sigaction g_previous[std::size(kSignals)];
bool g_installed[std::size(kSignals)];
struct sigaction g_previous_xfsz;
bool g_xfsz_ignored = false;
bool g_holding = false;  // a DeferredSignals lives
int g_held = 0;          // the signal it raises when it goes

extern "C" void OnEndingSignal(int signal) {
  int phase = kWriting;
  if (g_phase.compare_exchange_strong(phase, kEnding)) {
    for (std::atomic<const Temporary*>& slot : g_temporaries) {
      if (const Temporary* temporary = slot.exchange(nullptr)) {
        ::unlinkat(temporary->folder, temporary->name.c_str(), 0);
      }
    }
    // The disposition from before, which was read before this handler was
    // installed: a signal that comes just after the install finds it too.
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
      if (kSignals[i] == signal) ::sigaction(signal, &g_previous[i], nullptr);
    }
    ::raise(signal);  // delivered, with the earlier disposition, once this returns
  } else if (phase == kRenaming) {
    g_deferred.store(signal);  // the renames finish first, so the set stays whole
  }
}

class Signals {
 public:
  Signals() {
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
    // A write past the file-size limit then fails with EFBIG, which undoes
    // the run as any other failed write does, where SIGXFSZ would end the
    // process with the temporaries on disk.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    g_xfsz_ignored = ::sigaction(SIGXFSZ, &ignore, &g_previous_xfsz) == 0;
  }
  ~Signals() {
    for (std::atomic<const Temporary*>& slot : g_temporaries) slot.store(nullptr);
    if (g_xfsz_ignored) ::sigaction(SIGXFSZ, &g_previous_xfsz, nullptr);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
      if (g_installed[i]) ::sigaction(kSignals[i], &g_previous[i], nullptr);
    }
    if (const int signal = g_deferred.exchange(0)) {
      if (g_holding) {
        g_held = signal;
      } else {
        ::raise(signal);
      }
    }
  }
  Signals(const Signals&) = delete;
  Signals& operator=(const Signals&) = delete;

  // `temporary` must stay unchanged in memory until Unregister or the end.
  void Register(std::size_t slot, const Temporary& temporary) {
    g_temporaries[slot].store(&temporary);
  }
  void Unregister(std::size_t slot) { g_temporaries[slot].store(nullptr); }

  // False if a signal has already begun to end the process.
  bool BeginRenames() {
    int phase = kWriting;
    return g_phase.compare_exchange_strong(phase, kRenaming);
  }
  void EndRenames() { g_phase.store(kWriting); }
};

class Run {
 public:
  explicit Run(std::span<const FileContents> files, Signals& signals)
      : files_(files), signals_(signals), places_(files.size()) {
    std::map<std::string, FolderPtr> given_folders;
    for (std::size_t i = 0; i < files.size(); ++i) Follow(i, given_folders);
    MergeFolders();
    for (const FolderPtr& folder : folders_) {
      if (!folder->readable) continue;  // not lockable; such a folder is rare
      // A file system that cannot lock folders (some network ones) leaves
      // the run unlocked, as every run was before.
      while (::flock(folder->fd.get(), LOCK_EX) != 0 && errno == EINTR) {
      }
    }
    for (std::size_t i = 0; i < files.size(); ++i) Examine(i);
    RefuseOneFileTwice();
  }
  ~Run() {
    for (std::size_t i = 0; i < places_.size(); ++i) {
      signals_.Unregister(i);
      const Place& place = places_[i];
      if (place.created) ::unlinkat(place.temporary.folder, place.temporary.name.c_str(), 0);
    }
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  void Write(std::size_t index, std::string_view contents) {
    Place& place = places_[index];
    const fs::path& target = files_[index].target;
    place.temporary.folder = place.folder->fd.get();
    long longest = ::fpathconf(place.temporary.folder, _PC_NAME_MAX);
    if (longest <= 0) longest = 255;
    int fd = -1;
    for (int attempt = 0;; ++attempt) {
      place.temporary.name = TemporaryName<char>(place.name, static_cast<std::size_t>(longest));
      signals_.Register(index, place.temporary);  // before the file exists
      // 0666 less the umask: the permissions a plainly created file would get.
      fd = ::openat(place.temporary.folder, place.temporary.name.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd >= 0) break;
      const std::error_code error = LastError();
      signals_.Unregister(index);  // before the name changes
      if (error != std::errc::file_exists || attempt == 100) throw FileError(target, error);
    }
    place.created = true;  // it exists now, and must go if anything fails
    const Descriptor file(fd);
    HandOn(place, fd);
    try {
      WriteAll(fd, contents);
    } catch (const std::system_error& e) {
      throw FileError(target, e.code());
    }
    if (::fsync(fd) != 0) throw FileError(target, LastError());
  }

  void RenameAll() {
    std::size_t renamed = 0;
    int error = 0;
    // Nothing but the renames between the first and the last: a kill that
    // no handler can catch (SIGKILL, a power cut) then has the least time to
    // find the set half replaced.
    for (; renamed < places_.size(); ++renamed) {
      const Place& place = places_[renamed];
      if (::renameat(place.temporary.folder, place.temporary.name.c_str(), place.folder->fd.get(),
                     place.name.c_str()) != 0) {
        error = errno;
        break;
      }
    }
    for (std::size_t i = 0; i < renamed; ++i) {
      signals_.Unregister(i);
      places_[i].created = false;
    }
    if (error != 0) {
      throw FileError(files_[renamed].target, std::error_code(error, std::generic_category()),
                      TargetsBefore(files_, renamed));
    }
  }

  void SyncFolders() {
    for (const FolderPtr& folder : folders_) {
      if (!folder->readable)
        continue;  // a folder we may write but not read: nothing to flush it by
      if (::fsync(folder->fd.get()) == 0) continue;
      const std::error_code error = LastError();
      // Some file systems cannot flush a folder at all; that is no fault here.
      if (error == std::errc::invalid_argument || error == std::errc::not_supported) continue;
      throw FileError(folder->shown, error, TargetsBefore(files_, files_.size()));
    }
  }

 private:
  // One target on its way: the folder and the name its file has there, what
  // the earlier file hands on, and its temporary while one exists.
  struct Place {
    FolderPtr folder;
    std::string name;
    bool exists = false;
    struct stat earlier = {};
    Temporary temporary;
    bool created = false;
  };

  // Step 1 for one target: follows its links as the kernel would, each
  // link's text relative to the link's own folder.
  void Follow(std::size_t index, std::map<std::string, FolderPtr>& given_folders) {
    const fs::path& target = files_[index].target;
    Place& place = places_[index];
    place.name = target.filename().string();
    if (place.name.empty() || place.name == "." || place.name == "..") {
      throw FileError(target, std::make_error_code(std::errc::is_a_directory));
    }
    const std::string given = target.has_parent_path() ? target.parent_path().string() : ".";
    FolderPtr& folder = given_folders[given];
    if (!folder) folder = OpenFolder(AT_FDCWD, given, given, target);
    place.folder = folder;
    for (int hops = 0;; ++hops) {
      struct stat found;
      const bool exists =
          ::fstatat(place.folder->fd.get(), place.name.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0;
      if (!exists && errno != ENOENT) throw FileError(target, LastError());
      const bool link = exists && S_ISLNK(found.st_mode);
      if ((hops > 0 || link) && InProc(*place.folder))
        throw FileError(target, "it links into /proc");
      if (!link) return;  // a file, or a new one (its folder is checked on create)
      if (hops == kMaxLinks) {
        throw FileError(target, std::make_error_code(std::errc::too_many_symbolic_link_levels));
      }
      if (!MayFollow(*place.folder, found)) {
        throw FileError(target, std::make_error_code(std::errc::permission_denied));
      }
      const std::string text = ReadLink(place.folder->fd.get(), place.name, target);
      const std::size_t slash = text.rfind('/');
      std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
      if (last.empty() || last == "." || last == "..") {
        throw FileError(target, std::make_error_code(std::errc::is_a_directory));
      }
      if (slash != std::string::npos) {
        const std::string within = slash == 0 ? "/" : text.substr(0, slash);
        const bool absolute = text.front() == '/';
        place.folder = OpenFolder(absolute ? AT_FDCWD : place.folder->fd.get(), within,
                                  absolute ? within : place.folder->shown + "/" + within, target);
      }
      place.name = std::move(last);
    }
  }

  // One folder reached by two ways is one folder: one lock, one flush. Its
  // locks are taken in one order by every run, so that two runs that reach
  // each other's folders cannot each wait for the other.
  void MergeFolders() {
    for (Place& place : places_) {
      const auto same = std::find_if(folders_.begin(), folders_.end(),
                                     [&](const FolderPtr& f) { return *f == *place.folder; });
      if (same == folders_.end()) {
        folders_.push_back(place.folder);
      } else if ((*same)->readable || !place.folder->readable) {
        place.folder = *same;
      } else {
        *same = place.folder;  // the readable one can be locked and flushed
      }
    }
    for (Place& place : places_) {
      place.folder = *std::find_if(folders_.begin(), folders_.end(),
                                   [&](const FolderPtr& f) { return *f == *place.folder; });
    }
    std::sort(folders_.begin(), folders_.end(),
              [](const FolderPtr& a, const FolderPtr& b) { return *a < *b; });
  }

  // Step 2 for one target, under the lock: whatever would make a later
  // step fail is refused now, while nothing has changed.
  void Examine(std::size_t index) {
    const fs::path& target = files_[index].target;
    Place& place = places_[index];
    const int folder = place.folder->fd.get();
    auto refuse = [&](std::errc code) { throw FileError(target, std::make_error_code(code)); };
    if (!place.folder->frozen) {
      place.folder->frozen =
          AttributesOf(folder, "", place.folder->status, place.folder->status).append_or_immutable;
    }
    if (*place.folder->frozen) refuse(std::errc::operation_not_permitted);  // no rename out of it
    place.exists = ::fstatat(folder, place.name.c_str(), &place.earlier, AT_SYMLINK_NOFOLLOW) == 0;
    if (!place.exists) {
      if (errno != ENOENT) throw FileError(target, LastError());
      return;
    }
    // Only another program makes a link here while a run holds the lock.
    if (S_ISLNK(place.earlier.st_mode)) throw FileError(target, "it was changed during the run");
    if (S_ISDIR(place.earlier.st_mode)) refuse(std::errc::is_a_directory);
    if (!S_ISREG(place.earlier.st_mode)) throw FileError(target, "not a regular file");
    // What an open for writing would refuse (permissions, an immutable file,
    // a read-only file system).
    if (::faccessat(folder, place.name.c_str(), W_OK, kAccessAsEffectiveUser) != 0) {
      throw FileError(target, LastError());
    }
    const Attributes attributes =
        AttributesOf(folder, place.name.c_str(), place.earlier, place.folder->status);
    if (attributes.append_or_immutable) refuse(std::errc::operation_not_permitted);
    if (attributes.mount_root) refuse(std::errc::device_or_resource_busy);
    // The kernel's rule for renaming over a file in a sticky folder.
    const struct stat& folder_status = place.folder->status;
    if ((folder_status.st_mode & S_ISVTX) && place.earlier.st_uid != ::geteuid() &&
        folder_status.st_uid != ::geteuid() && !MayRenameAnyFile()) {
      refuse(std::errc::operation_not_permitted);
    }
  }

  // One name reached twice would get both contents, the last one winning.
  // Two names of one file (hard links) are two entries, and each is replaced;
  // but one file of one link by two names is one file where names fold case.
  void RefuseOneFileTwice() {
    for (std::size_t i = 0; i < places_.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        const Place& a = places_[j];
        const Place& b = places_[i];
        const bool one_entry = a.folder == b.folder && a.name == b.name;
        const bool one_file = a.exists && b.exists && a.earlier.st_dev == b.earlier.st_dev &&
                              a.earlier.st_ino == b.earlier.st_ino && a.earlier.st_nlink == 1;
        if (one_entry || one_file) {
          throw FileError(files_[i].target, SameFileReason(files_[j].target, files_[i].target));
        }
      }
    }
  }

  static void HandOn(const Place& place, int fd) {
    if (!place.exists) return;
    // Owner first: a change of owner may clear mode bits. Both are best
    // effort: only root may give a file away, and a file of our own may
    // always be chmod.
    if (::fchown(fd, place.earlier.st_uid, place.earlier.st_gid) != 0) {
      // not root: the file stays ours, as it would be had we created it plainly
    }
    if (::fchmod(fd, place.earlier.st_mode & 0777) != 0) {
      // keeps 0666 less the umask
    }
  }

  std::span<const FileContents> files_;
  Signals& signals_;
  std::vector<Place> places_;  // sized once: the temporaries' names stay where they are
  std::vector<FolderPtr> folders_;
};

#endif

}  // namespace

FileError::FileError(const fs::path& file, std::error_code code,
                     std::vector<fs::path> already_replaced)
    : std::runtime_error(Describe(file, SystemReason(code), already_replaced)),
      file_(file),
      code_(code),
      already_replaced_(std::move(already_replaced)) {}

FileError::FileError(const fs::path& file, std::string_view reason)
    : std::runtime_error(Describe(file, reason, {})), file_(file) {}

#ifdef _WIN32
DeferredSignals::DeferredSignals() {}
DeferredSignals::~DeferredSignals() {}
#else
DeferredSignals::DeferredSignals() {
  g_holding = true;
  g_held = 0;
}
DeferredSignals::~DeferredSignals() {
  g_holding = false;
  if (const int signal = std::exchange(g_held, 0)) ::raise(signal);
}
#endif

void ReplaceFiles(std::span<const FileContents> files) {
  if (files.empty()) return;
  if (files.size() > kMaxFiles) throw std::invalid_argument("ReplaceFiles: too many files");
  Signals signals;  // outlives the run: its temporaries are gone and its locks released first
  Run run(files, signals);
  for (std::size_t i = 0; i < files.size(); ++i) run.Write(i, files[i].contents);
  if (!signals.BeginRenames()) {  // a signal is ending the process
    throw FileError(files.front().target, std::make_error_code(std::errc::interrupted));
  }
  try {
    run.RenameAll();
  } catch (...) {
    signals.EndRenames();
    throw;
  }
  signals.EndRenames();
  run.SyncFolders();
}

}  // namespace dds
