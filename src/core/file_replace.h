// SPDX-License-Identifier: MIT
// Replacing a set of files together: readers see the old contents or the new,
// never a part, and either every file of the set is replaced or none is.
#ifndef DDS_FILE_REPLACE_H_
#define DDS_FILE_REPLACE_H_

#include <filesystem>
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

// Replaces every target with its contents, all or none, in four steps:
//
// 1. Each target is resolved: a symbolic link is followed to the end of its
//    chain, so that the file it names is replaced and the link stays a link
//    (but a link in a sticky, world-writable folder owned by neither this
//    process's user nor the folder's owner is refused, as the kernel refuses
//    to follow it). An existing file must be a regular file that this process
//    may write; a new one gets 0666 less the umask.
// 2. Each contents is written to a new temporary file beside the resolved
//    file, ".NAME.<16 random hex digits>.tmp", opened exclusively so that
//    nothing planted there is written through, given the earlier file's
//    permission bits (masked to 0777: never setuid, setgid or sticky) and,
//    where the process may (root), its owner and group, and flushed to disk.
// 3. Only when all are written, each is renamed over its file, in order.
// 4. Each folder is flushed, so that the new names survive a power cut.
//    (Windows: the move is made with MOVEFILE_WRITE_THROUGH instead.)
//
// A failure in steps 1 and 2 removes every temporary and leaves every target
// byte for byte, time stamps included. A failure in step 3 or 4 after some
// renames names those files in the FileError's message, as the set then no
// longer matches. SIGINT, SIGTERM and SIGHUP during steps 1 and 2 remove the
// temporaries, then end the process with the same signal (an ignored signal
// stays ignored); during the renames they wait until the renames are done.
// Replaced files lose their hard links: the new file is a new inode.
//
// One call at a time in a process. Precondition: files.size() <= 8.
// Throws FileError naming the target as given.
void ReplaceFiles(std::span<const FileContents> files);

// A file that could not be written. The message names the file as the caller
// gave it, with control characters escaped (EscapeControls), and carries the
// system's text and code:
// "Cannot write decades.inc: Permission denied (system error 13)", followed,
// when other files of the same ReplaceFiles were replaced before the fault,
// by "; iftable.inc was already replaced".
class FileError : public std::runtime_error {
 public:
  FileError(const std::filesystem::path& file, std::error_code code,
            std::vector<std::filesystem::path> already_replaced = {});
  // A fault the system has no code for: "Cannot write F: <reason>".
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
