// SPDX-License-Identifier: MIT
// Times whole processes, two programs in turns (A, B, A, B, ...), so that
// whatever else the machine does falls on both alike, and prints the median
// of each and their ratio. A run lasts from just before the program is
// started to its exit ("exit"), or to the first frame it puts on the X
// server ("first-frame": the program runs with first_frame_shim.so preloaded,
// which writes the time of its first image put through a pipe; the program
// is then killed).
//
// Usage: time_starts exit|first-frame RUNS DIR -- A [ARGS...] -- B [ARGS...]
//   DIR is the working directory of every run; first-frame needs the shim's
//   path in DDS_FIRST_FRAME_SHIM.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static int64_t Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

static int CompareTimes(const void* a, const void* b) {
  const int64_t x = *(const int64_t*)a, y = *(const int64_t*)b;
  return (x > y) - (x < y);
}

static double MedianMicroseconds(int64_t* times, int runs) {
  qsort(times, (size_t)runs, sizeof *times, CompareTimes);
  const int64_t median = runs % 2 ? times[runs / 2] : (times[runs / 2 - 1] + times[runs / 2]) / 2;
  return (double)median / 1000.0;
}

// The environment with `extra` added (both NULL-terminated); never freed, the
// launcher being short-lived.
static char** WithEnvironment(char** extra) {
  size_t n = 0, m = 0;
  while (environ[n]) ++n;
  while (extra[m]) ++m;
  char** all = calloc(n + m + 1, sizeof *all);
  if (!all) exit(1);
  memcpy(all, extra, m * sizeof *all);
  memcpy(all + m, environ, n * sizeof *all);
  return all;
}

// One run of `argv`; the nanoseconds to its exit or to its first frame.
static int64_t TimeRun(char** argv, int first_frame, const char* shim) {
  int frame[2] = {-1, -1};
  char** env = environ;
  if (first_frame) {
    if (pipe2(frame, O_CLOEXEC) != 0) exit(1);
    static char preload[4096], fd_text[64];
    snprintf(preload, sizeof preload, "LD_PRELOAD=%s", shim);
    // The write end is inherited: no close-on-exec for it.
    const int writer = dup(frame[1]);
    snprintf(fd_text, sizeof fd_text, "DDS_FIRST_FRAME_FD=%d", writer);
    char* extra[] = {preload, fd_text, NULL};
    env = WithEnvironment(extra);
    close(frame[1]);
    frame[1] = writer;
  }
  // What the programs print is of no interest here; it goes nowhere.
  static posix_spawn_file_actions_t quiet;
  static int quiet_ready = 0;
  if (!quiet_ready) {
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    quiet_ready = 1;
  }
  pid_t child;
  const int64_t start = Now();
  if (posix_spawn(&child, argv[0], &quiet, NULL, argv, env) != 0) {
    fprintf(stderr, "cannot start %s\n", argv[0]);
    exit(1);
  }
  int64_t end;
  if (first_frame) {
    close(frame[1]);
    int64_t painted = 0;
    const ssize_t got = read(frame[0], &painted, sizeof painted);
    close(frame[0]);
    if (got != (ssize_t)sizeof painted) {
      fprintf(stderr, "%s put no frame\n", argv[0]);
      exit(1);
    }
    end = painted;  // the shim's own reading, taken at the put itself
    kill(child, SIGKILL);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!first_frame) {
    end = Now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      fprintf(stderr, "%s failed\n", argv[0]);
      exit(1);
    }
  }
  return end - start;
}

int main(int argc, char** argv) {
  if (argc < 7 || strcmp(argv[4], "--") != 0) {
    fprintf(stderr, "usage: time_starts exit|first-frame RUNS DIR -- A [ARGS...] -- B [ARGS...]\n");
    return 2;
  }
  const int first_frame = strcmp(argv[1], "first-frame") == 0;
  const int runs = atoi(argv[2]);
  const char* shim = getenv("DDS_FIRST_FRAME_SHIM");
  if (runs < 1 || (first_frame && !shim) || chdir(argv[3]) != 0) {
    fprintf(stderr, "time_starts: bad runs, shim or directory\n");
    return 2;
  }
  char** a = argv + 5;
  char** b = NULL;
  for (char** p = a; *p; ++p) {
    if (strcmp(*p, "--") == 0) {
      *p = NULL;
      b = p + 1;
      break;
    }
  }
  if (!b || !*b) {
    fprintf(stderr, "time_starts: no second program\n");
    return 2;
  }
  int64_t* times_a = calloc((size_t)runs, sizeof *times_a);
  int64_t* times_b = calloc((size_t)runs, sizeof *times_b);
  if (!times_a || !times_b) return 1;
  TimeRun(a, first_frame, shim);  // warm the page cache and the loader for both
  TimeRun(b, first_frame, shim);
  for (int i = 0; i < runs; ++i) {
    times_a[i] = TimeRun(a, first_frame, shim);
    times_b[i] = TimeRun(b, first_frame, shim);
  }
  const double median_a = MedianMicroseconds(times_a, runs);
  const double median_b = MedianMicroseconds(times_b, runs);
  printf("%-16s median %9.1f us\n", a[0] + (strrchr(a[0], '/') ? strrchr(a[0], '/') - a[0] + 1 : 0),
         median_a);
  printf("%-16s median %9.1f us\n", b[0] + (strrchr(b[0], '/') ? strrchr(b[0], '/') - b[0] + 1 : 0),
         median_b);
  printf("ratio of medians %9.2f\n", median_a / median_b);
  return 0;
}
