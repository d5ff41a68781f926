// SPDX-License-Identifier: MIT
// Small helpers shared by the tests: scratch directories and whole-file reads.
#ifndef DDS_TESTS_TEST_SUPPORT_H_
#define DDS_TESTS_TEST_SUPPORT_H_

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#endif

// POSIX, with child processes and the file system's links, owners and
// permission bits; not Windows, and not WebAssembly (whose system has none
// of these): the tests that stage faults with them need it.
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#define DDS_TEST_POSIX 1
#endif

namespace dds::testing {

#ifdef __linux__
// Sets (`on`) or clears inode flags such as FS_APPEND_FL, as chattr does;
// false where the file system or the user may not.
inline bool SetInodeFlags(const std::filesystem::path& path, int flags, bool on = true) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int current = 0;
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &current) == 0;
  if (done) {
    current = on ? current | flags : current & ~flags;
    done = ioctl(fd, FS_IOC_SETFLAGS, &current) == 0;
  }
  close(fd);
  return done;
}
#endif

// A fresh directory under the system's temporary directory, removed with all
// it holds when the object goes.
class ScratchDir {
 public:
  ScratchDir() {
#ifdef _WIN32
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("dds-test-" + std::to_string(random()) + std::to_string(random()));
    if (!std::filesystem::create_directory(path_)) throw std::runtime_error("directory exists");
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "dds-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
#endif
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    if (std::filesystem::remove_all(path_, ignored) != static_cast<std::uintmax_t>(-1)) return;
#ifdef __linux__
    // A test made something append-only or immutable, which nobody may remove.
    SetInodeFlags(path_, FS_APPEND_FL | FS_IMMUTABLE_FL, false);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
      if (!entry.is_symlink()) SetInodeFlags(entry.path(), FS_APPEND_FL | FS_IMMUTABLE_FL, false);
    }
    std::filesystem::remove_all(path_, ignored);
#endif
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::filesystem::path& path, std::string_view contents) {
  std::ofstream out(path, std::ios::binary);
  out << contents;
}

// The names in a directory, to show that nothing was left behind.
inline std::set<std::string> Names(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// What a folder holds, to show that a failed run changed nothing in it: each
// name, and for a regular file its bytes and modification time.
struct FileState {
  std::string contents;
  long long modified = 0;  // in the file clock's ticks
  bool operator==(const FileState&) const = default;
};
inline std::map<std::string, FileState> StateOf(const std::filesystem::path& dir) {
  std::map<std::string, FileState> state;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    FileState& file = state[entry.path().filename().string()];
    if (entry.is_regular_file() && !entry.is_symlink()) {
      file.contents = ReadFile(entry.path());
      file.modified = static_cast<long long>(entry.last_write_time().time_since_epoch().count());
    }
  }
  return state;
}
inline void PrintTo(const FileState& file, std::ostream* out) {
  *out << '"' << file.contents.substr(0, 40) << "\" at " << file.modified;
}

// Lines joined with CR LF after each, the last one included.
inline std::string CrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

#ifndef DDS_TEST_POSIX
// Child processes, and the faults they stage, are POSIX only: a test case's
// set-up is empty here.
struct ChildSetup {};
#else

// The full path of `name` on PATH, or "" when it is not there.
inline std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(dir) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "";
}

// How a child process is set up before it runs its part of a test.
struct ChildSetup {
  // Run as the user "nobody" when the tests run as root, where permission
  // bits bind nobody else (CI runs as root).
  bool unprivileged = false;
  // A folder the child must be able to reach (search) once set up, so that a
  // refusal it meets later is for the reason the test stages, not for this.
  std::optional<std::filesystem::path> reach;
  // A limit on the size of any file the child writes (RLIMIT_FSIZE), as
  // `ulimit -f` sets it; SIGXFSZ keeps its default action, which ends a
  // program that does not see to it.
  std::optional<rlim_t> file_size_limit;
  // Signals the child starts with ignored (as under nohup); all others start
  // with their default action, whatever the test runner had.
  std::vector<int> ignored_signals;
  // Files mounted over others (source, then mount point, relative to the
  // child's folder), in a mount namespace of the child's own: needs root.
  std::vector<std::pair<std::filesystem::path, std::filesystem::path> > bind_mounts;
};

inline ChildSetup Unprivileged(const std::filesystem::path& reach) {
  ChildSetup setup;
  setup.unprivileged = true;
  setup.reach = reach;
  return setup;
}

inline ChildSetup FileSizeLimit(rlim_t bytes) {
  ChildSetup setup;
  setup.file_size_limit = bytes;
  return setup;
}

// The ids of the user "nobody", looked up by name.
inline std::pair<uid_t, gid_t> NobodyIds() {
  const passwd* entry = getpwnam("nobody");
  if (!entry) throw std::runtime_error("no user named nobody");
  return {entry->pw_uid, entry->pw_gid};
}

// In the child: applies `setup`; false if that was not possible.
inline bool ApplyChildSetup(const ChildSetup& setup) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) {
    const bool ignore = std::find(setup.ignored_signals.begin(), setup.ignored_signals.end(),
                                  signal_number) != setup.ignored_signals.end();
    if (::signal(signal_number, ignore ? SIG_IGN : SIG_DFL) == SIG_ERR) return false;
  }
  if (setup.file_size_limit) {
    const rlimit limit = {*setup.file_size_limit, *setup.file_size_limit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
  }
  if (!setup.bind_mounts.empty()) {
#ifdef __linux__
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr)) {
      return false;
    }
    for (const auto& [source, mount_point] : setup.bind_mounts) {
      if (mount(source.c_str(), mount_point.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
    }
#else
    return false;
#endif
  }
  if (setup.unprivileged && geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (!nobody || setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
        setuid(nobody->pw_uid) != 0) {
      return false;
    }
  }
  if (setup.reach && access(setup.reach->c_str(), X_OK) != 0) return false;
  return true;
}

// Runs `body` in a child process set up as `setup` says, and returns what the
// child's exception said, or "" when `body` returned normally.
inline std::string InChild(const std::function<void()>& body, const ChildSetup& setup) {
  int channel[2];
  if (pipe(channel) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    close(channel[0]);
    std::string said;
    if (!ApplyChildSetup(setup)) {
      said = "could not set the child up";
    } else {
      try {
        body();
      } catch (const std::exception& e) {
        said = e.what();
        if (said.empty()) said = "(empty message)";
      }
    }
    if (write(channel[1], said.data(), said.size()) < 0) _exit(2);
    _exit(0);
  }
  close(channel[1]);
  std::string said;
  char buffer[256];
  for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) {
    said.append(buffer, static_cast<std::size_t>(got));
  }
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("child failed");
  return said;
}

struct ProgramResult {
  int exit_code = -1;  // 128 + the signal for a program that a signal ended
  std::string out;
  std::string err;
};

// Where a program's standard output goes: captured (the default), to a named
// file such as /dev/full, or nowhere at all (descriptor 1 closed).
struct StandardOutput {
  enum Kind { kCaptured, kFile, kClosed } kind = kCaptured;
  std::string file;
};

// A program started in a child process, until Wait() collects it.
class RunningProgram {
 public:
  RunningProgram(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                 const ChildSetup& setup, const StandardOutput& output)
      : out_path_((capture_ / "out").string()), err_path_((capture_ / "err").string()) {
    const std::string out_target = output.kind == StandardOutput::kFile ? output.file : out_path_;
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      // Standard error first, so that it cannot take a closed descriptor 1.
      const bool err_ready = freopen(err_path_.c_str(), "w", stderr) != nullptr;
      const bool out_ready = output.kind == StandardOutput::kClosed
                                 ? close(STDOUT_FILENO) == 0
                                 : freopen(out_target.c_str(), "w", stdout) != nullptr;
      if (!err_ready || !out_ready || chdir(cwd.c_str()) != 0 || !ApplyChildSetup(setup)) {
        _exit(126);
      }
      std::vector<char*> argv;
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  ~RunningProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  pid_t pid() const { return pid_; }

  ProgramResult Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    ProgramResult result;
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = std::filesystem::exists(out_path_) ? ReadFile(out_path_) : "";
    result.err = ReadFile(err_path_);
    return result;
  }

 private:
  ScratchDir capture_;
  std::string out_path_, err_path_;
  pid_t pid_ = -1;
};

// Runs a program with `args` (no shell) in `cwd`, set up as `setup` says, and
// collects its exit code and output.
inline ProgramResult RunProgram(const std::vector<std::string>& args,
                                const std::filesystem::path& cwd, const ChildSetup& setup = {},
                                const StandardOutput& output = {}) {
  return RunningProgram(args, cwd, setup, output).Wait();
}

#endif  // DDS_TEST_POSIX

// The text a FileError gives for the system's error `code` (an errno value),
// whose number differs between systems: "Is a directory (system error 21)".
inline std::string SystemReason(int code) {
  return std::error_code(code, std::generic_category()).message() + " (system error " +
         std::to_string(code) + ")";
}

}  // namespace dds::testing

#endif  // DDS_TESTS_TEST_SUPPORT_H_
