// SPDX-License-Identifier: MIT
// Replacing a set of files together: readers see the old contents or the new,
// never a part, and either every file of the set is replaced or none is.
#ifndef DDS_FILE_REPLACE_H_
#define DDS_FILE_REPLACE_H_

#include <chrono>
#include <filesystem>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace dds {

struct FileContents {
  std::filesystem::path target;
  std::string contents;
};

// Replaces every target with its contents, all or none, in five steps:
//
// 1. Each target is resolved: a symbolic link is followed to the end of its
//    chain, as the kernel follows it (relative to each link's folder, however
//    long the chain's path grows), so that the file it names is replaced and
//    the link stays a link. Refused: a link in a sticky, world-writable folder
//    owned by neither this process's user nor the folder's owner (the kernel
//    refuses to follow it), a link that lives in /proc (its text is no path),
//    and two targets that are one file (one name reached twice; hard links
//    are two names, and each is replaced).
// 2. The folders are locked (an advisory flock on each; Windows: a named
//    mutex per folder), so that two runs into one folder take turns, and the
//    second one sees what the first one left. Then each target is checked
//    for what would make a later step fail: an existing file must be a
//    regular file that this process may write and rename over (not
//    append-only or immutable, not a mount point, not another user's in a
//    sticky folder that is not ours either), and its folder must not be
//    append-only. A new file gets 0666 less the umask.
// 3. Each contents is written to a new temporary file beside the resolved
//    file, ".NAME.<16 random hex digits>.tmp" (NAME cut short where the whole
//    would be too long a name), opened exclusively so that nothing planted
//    there is written through, given the earlier file's permission bits
//    (masked to 0777: never setuid, setgid or sticky) and, where the process
//    may (root), its owner and group, and flushed to disk. A write past the
//    file-size limit (RLIMIT_FSIZE) fails as "File too large".
// 4. Only when all are written, each is renamed over its file, in order, with
//    nothing else done between the first rename and the last.
// 5. Each folder is flushed, so that the new names survive a power cut
//    (Windows: the moves are made with MOVEFILE_WRITE_THROUGH instead), and
//    the locks are released.
//
// A failure in steps 1 to 3 removes every temporary and leaves every target
// byte for byte, time stamps included. A failure in step 4 or 5 after some
// renames names those files in the FileError's message, as the set then no
// longer matches. SIGINT, SIGTERM and SIGHUP during steps 1 to 3 remove the
// temporaries, then end the process with the same signal (an ignored signal
// stays ignored); during the renames they wait until the renames are done,
// and are raised when ReplaceFiles returns or throws (or, inside a
// DeferredSignals, when that goes). Replaced files lose their hard links: the
// new file is a new inode. An empty `files` does nothing.
//
// A run that finds a folder locked by another run tries again for
// kWaitBeforeNotice, then calls `on_wait` with that folder (its path as the
// targets reach it, "." for the current one) and waits for as long as the
// other run takes: a person can then tell a wait from a hang. `on_wait` may
// be empty; it must not throw.
//
// One call at a time in a process. Precondition: files.size() <= 8.
// Throws FileError naming the target as given.
using WaitNotice = std::function<void(const std::filesystem::path& folder)>;
inline constexpr std::chrono::milliseconds kWaitBeforeNotice{1000};
void ReplaceFiles(std::span<const FileContents> files, const WaitNotice& on_wait = {});

// Holds back, while it lives, a signal that came during the renames of
// ReplaceFiles, and raises it when it goes: a program that must first say
// what the renames did (a failed one's "…; iftable.inc was already
// replaced") makes one that outlives its messages. Without one, ReplaceFiles
// raises the signal itself. One at a time; Windows has no such signals.
class DeferredSignals {
 public:
  DeferredSignals();
  ~DeferredSignals();
  DeferredSignals(const DeferredSignals&) = delete;
  DeferredSignals& operator=(const DeferredSignals&) = delete;
};

// The system's text and code of an error, as the messages of the files give
// it: "Permission denied (system error 13)".
std::string SystemReason(std::error_code code);

// A file that could not be written. The message, one sentence, names the
// file as the caller gave it, with control characters escaped
// (EscapeControls), and carries the system's text and code:
// "Cannot write decades.inc: Permission denied (system error 13).", with
// "; iftable.inc was already replaced" before its full stop when other files
// of the same ReplaceFiles were replaced before the fault.
class FileError : public std::runtime_error {
 public:
  FileError(const std::filesystem::path& file, std::error_code code,
            std::vector<std::filesystem::path> already_replaced = {});
  // A fault the system has no code for: "Cannot write F: <reason>.".
  FileError(const std::filesystem::path& file, std::string_view reason);

  const std::filesystem::path& file() const { return file_; }
  std::error_code code() const { return code_; }  // empty for a reason
  const std::vector<std::filesystem::path>& already_replaced() const { return already_replaced_; }

 private:
  std::filesystem::path file_;
  std::error_code code_;
  std::vector<std::filesystem::path> already_replaced_;
};

}  // namespace dds

#endif  // DDS_FILE_REPLACE_H_
