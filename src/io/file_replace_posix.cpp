// SPDX-License-Identifier: MIT
// ReplaceFiles on POSIX systems: Linux first, where the kernel tells what
// would make a rename fail; any other POSIX system, and Emscripten's, with
// what they offer.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>

#if defined(__linux__)
#include <linux/capability.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#endif

#include "file_replace.h"
#include "file_replace_platform.h"
#include "write_all.h"

namespace dds::replace {

namespace {

namespace fs = std::filesystem;

std::error_code LastError() { return {errno, std::generic_category()}; }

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
  int Release() { return std::exchange(fd_, -1); }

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
  std::optional<bool> frozen;    // append-only or immutable
  std::size_t longest_name = 0;  // in bytes; 0 until asked for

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

// Whether the folder is ours now, or can never be: false only while another
// run holds it. A file system that cannot lock folders (some network ones)
// leaves the run unlocked, as every run was before.
bool TryLock(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EINTR) return errno != EWOULDBLOCK;
  }
}

// Waits for another run's lock on the folder, telling `on_wait` once that
// wait has lasted kWaitBeforeNotice. Until then it polls, so that the usual
// case, no other run or one that is nearly done, stays as quick as before.
void Lock(const Folder& folder, const WaitNotice& on_wait) {
  const int fd = folder.fd.get();
  if (TryLock(fd)) return;
  constexpr auto kPoll = std::chrono::milliseconds(10);
  const auto notice_at = std::chrono::steady_clock::now() + kWaitBeforeNotice;
  while (std::chrono::steady_clock::now() < notice_at) {
    const timespec pause{0, static_cast<long>(std::chrono::nanoseconds(kPoll).count())};
    ::nanosleep(&pause, nullptr);
    if (TryLock(fd)) return;
  }
  if (on_wait) on_wait(fs::path(folder.shown));
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

class Replacement {
 public:
  Replacement(std::span<const FileContents> files, Signals& signals, const WaitNotice& on_wait)
      : files_(files), signals_(signals), places_(files.size()) {
    std::map<std::string, FolderPtr> given_folders;
    for (std::size_t i = 0; i < files.size(); ++i) Follow(i, given_folders);
    MergeFolders();
    for (const FolderPtr& folder : folders_) {
      if (folder->readable) Lock(*folder, on_wait);  // else not lockable; such a folder is rare
    }
    for (std::size_t i = 0; i < files.size(); ++i) Examine(i);
    RefuseOneFileTwice();
  }
  ~Replacement() {
    for (std::size_t i = 0; i < places_.size(); ++i) {
      signals_.Unregister(i);
      const Place& place = places_[i];
      if (place.created) ::unlinkat(place.temporary.folder, place.temporary.name.c_str(), 0);
    }
  }
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  void Write(std::size_t index, std::string_view contents) {
    Place& place = places_[index];
    const fs::path& target = files_[index].target;
    place.temporary.folder = place.folder->fd.get();
    if (place.folder->longest_name == 0) {
      const long longest = ::fpathconf(place.temporary.folder, _PC_NAME_MAX);
      place.folder->longest_name = longest > 0 ? static_cast<std::size_t>(longest) : 255;
    }
    int fd = -1;
    for (int attempt = 0;; ++attempt) {
      place.temporary.name = TemporaryName(place.name, place.folder->longest_name);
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
    Descriptor file(fd);
    HandOn(place, fd);
    try {
      WriteAll(fd, contents);
    } catch (const std::system_error& e) {
      throw FileError(target, e.code());
    }
    if (::fsync(fd) != 0) throw FileError(target, LastError());
    // Some file systems (NFS) report a failed write only here.
    if (::close(file.Release()) != 0) throw FileError(target, LastError());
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

  const fs::path& FirstTarget() const { return files_.front().target; }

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

}  // namespace

struct Run::State {
  Signals signals;  // first made, last gone: after the temporaries and the locks
  Replacement replacement;
  State(std::span<const FileContents> files, const WaitNotice& on_wait)
      : replacement(files, signals, on_wait) {}
};

Run::Run(std::span<const FileContents> files, const WaitNotice& on_wait)
    : state_(std::make_unique<State>(files, on_wait)) {}
Run::~Run() = default;

void Run::Write(std::size_t index, std::string_view contents) {
  state_->replacement.Write(index, contents);
}

void Run::RenameAll() {
  if (!state_->signals.BeginRenames()) {  // a signal is ending the process
    throw FileError(state_->replacement.FirstTarget(),
                    std::make_error_code(std::errc::interrupted));
  }
  try {
    state_->replacement.RenameAll();
  } catch (...) {
    state_->signals.EndRenames();
    throw;
  }
  state_->signals.EndRenames();
}

void Run::SyncFolders() { state_->replacement.SyncFolders(); }

}  // namespace dds::replace

namespace dds {

DeferredSignals::DeferredSignals() {
  replace::g_holding = true;
  replace::g_held = 0;
}

DeferredSignals::~DeferredSignals() {
  replace::g_holding = false;
  if (const int signal = std::exchange(replace::g_held, 0)) ::raise(signal);
}

}  // namespace dds
