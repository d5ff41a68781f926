// The least a program can do to write the same two files the same safe way:
// read the bytes it is given, then for each file write a temporary beside the
// target, flush it to disk and rename it over the target. The yardstick for
// timing whole dds-tables runs (bench/time-runs.sh).
// Usage: minimal_writer IFTABLE_BYTES DECADES_BYTES   (writes into the current directory)
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool WriteSafely(const char* target, const std::string& bytes) {
  const std::string temporary = std::string(".") + target + ".tmp";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  const bool flushed = written && fsync(fd) == 0;
  if (close(fd) != 0 || !flushed || rename(temporary.c_str(), target) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

std::string Read(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: minimal_writer IFTABLE_BYTES DECADES_BYTES\n");
    return 2;
  }
  return WriteSafely("iftable.inc", Read(argv[1])) && WriteSafely("decades.inc", Read(argv[2])) ? 0
                                                                                                : 1;
}
