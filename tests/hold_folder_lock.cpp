// SPDX-License-Identifier: MIT
// Holds a folder's lock as a run of dds-tables on Windows holds it, the named
// mutex of the folder's volume and file index, for as long as it is told:
//   hold_folder_lock DIR MILLISECONDS
// It prints "held" once the lock is its own, and exits 0 once it has let go.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <iterator>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: hold_folder_lock DIR MILLISECONDS\n", stderr);
    return 2;
  }
  const HANDLE folder = CreateFileA(argv[1], FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION information;
  if (folder == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(folder, &information)) {
    std::fprintf(stderr, "hold_folder_lock: cannot open %s\n", argv[1]);
    return 1;
  }
  CloseHandle(folder);
  // The name that every run gives the folder's lock.
  wchar_t name[64];
  swprintf(name, std::size(name), L"Local\\dds-tables-folder-%08lx-%016llx",
           static_cast<unsigned long>(information.dwVolumeSerialNumber),
           (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) |
               information.nFileIndexLow);
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  if (!mutex || WaitForSingleObject(mutex, INFINITE) != WAIT_OBJECT_0) {
    std::fputs("hold_folder_lock: cannot take the lock\n", stderr);
    return 1;
  }
  std::puts("held");
  std::fflush(stdout);
  Sleep(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)));
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  return 0;
}
