// Small helpers shared by the tests: scratch directories and whole-file reads.
#ifndef DDS_TESTS_TEST_SUPPORT_H_
#define DDS_TESTS_TEST_SUPPORT_H_

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace dds::testing {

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
    std::filesystem::remove_all(path_, ignored);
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

// Lines joined with CR LF after each, the last one included.
inline std::string CrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

#ifndef _WIN32  // child processes: POSIX only, as are the faults they stage

// How a child process is set up before it runs its part of a test.
struct ChildSetup {
  // Run as the user "nobody" when the tests run as root, where permission
  // bits bind nobody else (CI runs as root).
  bool unprivileged = false;
  // A limit on the size of any file the child writes (RLIMIT_FSIZE), with
  // SIGXFSZ ignored so that a write past it fails with EFBIG instead.
  std::optional<rlim_t> file_size_limit;
};

inline ChildSetup Unprivileged() {
  ChildSetup setup;
  setup.unprivileged = true;
  return setup;
}

inline ChildSetup FileSizeLimit(rlim_t bytes) {
  ChildSetup setup;
  setup.file_size_limit = bytes;
  return setup;
}

// In the child: applies `setup`; false if that was not possible.
inline bool ApplyChildSetup(const ChildSetup& setup) {
  if (setup.file_size_limit) {
    const rlimit limit = {*setup.file_size_limit, *setup.file_size_limit};
    if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
  }
  if (setup.unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
    return false;
  }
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
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs a program with `args` (no shell) in `cwd`, set up as `setup` says, and
// collects its exit code and output.
inline ProgramResult RunProgram(const std::vector<std::string>& args,
                                const std::filesystem::path& cwd, const ChildSetup& setup = {}) {
  ScratchDir capture;
  const std::string out_path = (capture / "out").string(), err_path = (capture / "err").string();
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    if (!freopen(out_path.c_str(), "w", stdout) || !freopen(err_path.c_str(), "w", stderr) ||
        chdir(cwd.c_str()) != 0) {
      _exit(126);
    }
    if (!ApplyChildSetup(setup)) _exit(126);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ProgramResult result;
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadFile(out_path);
  result.err = ReadFile(err_path);
  return result;
}

#endif  // _WIN32

}  // namespace dds::testing

#endif  // DDS_TESTS_TEST_SUPPORT_H_
