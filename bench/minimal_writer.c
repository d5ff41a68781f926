// SPDX-License-Identifier: MIT
// The floor for a dds-tables run: the least a C program (no C++ runtime) can
// do to write the same two files the same safe way. It reads the bytes it is
// given, writes each to a temporary file beside its target, flushes both,
// renames both over their targets, and flushes the folder.
// Usage: minimal_writer IFTABLE_BYTES DECADES_BYTES   (writes into the current directory)
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

static char buffers[2][8192];

static ssize_t ReadAll(const char* path, char* buffer) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  const ssize_t size = read(fd, buffer, sizeof buffers[0]);
  close(fd);
  return size;
}

int main(int argc, char** argv) {
  static const char* const kTargets[2] = {"iftable.inc", "decades.inc"};
  static const char* const kTemporaries[2] = {".iftable.inc.tmp", ".decades.inc.tmp"};
  if (argc != 3) {
    fprintf(stderr, "usage: minimal_writer IFTABLE_BYTES DECADES_BYTES\n");
    return 2;
  }
  for (int i = 0; i < 2; ++i) {
    const ssize_t size = ReadAll(argv[1 + i], buffers[i]);
    const int fd = open(kTemporaries[i], O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (size < 0 || fd < 0) return 1;
    const int written = write(fd, buffers[i], (size_t)size) == size && fsync(fd) == 0;
    if (close(fd) != 0 || !written) return 1;
  }
  for (int i = 0; i < 2; ++i) {
    if (rename(kTemporaries[i], kTargets[i]) != 0) return 1;
  }
  const int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0 || fsync(folder) != 0) return 1;
  close(folder);
  return 0;
}
