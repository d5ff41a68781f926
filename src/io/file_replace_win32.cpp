// SPDX-License-Identifier: MIT
// ReplaceFiles on Windows: the CRT's descriptors for writing, MoveFileExW for
// the renames, and a named mutex per folder for the lock. Console programs
// meet no signals to clean up after: Ctrl+C ends the process as ever.
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cwchar>
#include <memory>
#include <string>
#include <system_error>
#include <tuple>

#include "file_replace.h"
#include "file_replace_platform.h"
#include "write_all.h"

namespace dds::replace {

namespace {

namespace fs = std::filesystem;

std::error_code LastError() { return {errno, std::generic_category()}; }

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

class Replacement {
 public:
  explicit Replacement(std::span<const FileContents> files) : files_(files), places_(files.size()) {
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
  ~Replacement() {
    for (const Place& place : places_) {
      if (!place.temporary.empty()) _wunlink(place.temporary.c_str());
    }
  }
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  void Write(std::size_t index, std::string_view contents) {
    Place& place = places_[index];
    const fs::path& target = files_[index].target;
    int fd = -1;
    for (int attempt = 0;; ++attempt) {
      const std::wstring name = TemporaryName(place.name.native(), 255);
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

}  // namespace

struct Run::State {
  Replacement replacement;
  explicit State(std::span<const FileContents> files) : replacement(files) {}
};

Run::Run(std::span<const FileContents> files) : state_(std::make_unique<State>(files)) {}
Run::~Run() = default;

void Run::Write(std::size_t index, std::string_view contents) {
  state_->replacement.Write(index, contents);
}
void Run::RenameAll() { state_->replacement.RenameAll(); }
void Run::SyncFolders() {}  // the moves wrote through

}  // namespace dds::replace

namespace dds {

DeferredSignals::DeferredSignals() = default;
DeferredSignals::~DeferredSignals() = default;

}  // namespace dds
