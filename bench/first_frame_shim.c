// SPDX-License-Identifier: MIT
// Preloaded into a program by time_starts: at the first image the program
// puts on the X server (plain or through shared memory, as Qt's xcb backing
// store does when it flushes its first painted frame), writes the monotonic
// time in nanoseconds, 8 bytes, to the descriptor in DDS_FIRST_FRAME_FD, once.
// The calls themselves go on to libxcb unchanged.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef struct {
  unsigned int sequence;
} Cookie;  // xcb_void_cookie_t

static void NoteFirstFrame(void) {
  static int noted = 0;
  if (noted) return;
  noted = 1;
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  const int64_t now = (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
  const char* fd = getenv("DDS_FIRST_FRAME_FD");
  if (fd && write(atoi(fd), &now, sizeof now) != (ssize_t)sizeof now) _exit(3);
}

Cookie xcb_put_image(void* c, uint8_t format, uint32_t drawable, uint32_t gc, uint16_t width,
                     uint16_t height, int16_t dst_x, int16_t dst_y, uint8_t left_pad, uint8_t depth,
                     uint32_t data_len, const uint8_t* data) {
  NoteFirstFrame();
  Cookie (*next)(void*, uint8_t, uint32_t, uint32_t, uint16_t, uint16_t, int16_t, int16_t, uint8_t,
                 uint8_t, uint32_t, const uint8_t*) =
      (Cookie(*)(void*, uint8_t, uint32_t, uint32_t, uint16_t, uint16_t, int16_t, int16_t, uint8_t,
                 uint8_t, uint32_t, const uint8_t*))dlsym(RTLD_NEXT, "xcb_put_image");
  return next(c, format, drawable, gc, width, height, dst_x, dst_y, left_pad, depth, data_len,
              data);
}

Cookie xcb_shm_put_image(void* c, uint32_t drawable, uint32_t gc, uint16_t total_width,
                         uint16_t total_height, uint16_t src_x, uint16_t src_y, uint16_t src_width,
                         uint16_t src_height, int16_t dst_x, int16_t dst_y, uint8_t depth,
                         uint8_t format, uint8_t send_event, uint32_t shmseg, uint32_t offset) {
  NoteFirstFrame();
  Cookie (*next)(void*, uint32_t, uint32_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t,
                 uint16_t, int16_t, int16_t, uint8_t, uint8_t, uint8_t, uint32_t, uint32_t) =
      (Cookie(*)(void*, uint32_t, uint32_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t,
                 uint16_t, int16_t, int16_t, uint8_t, uint8_t, uint8_t, uint32_t,
                 uint32_t))dlsym(RTLD_NEXT, "xcb_shm_put_image");
  return next(c, drawable, gc, total_width, total_height, src_x, src_y, src_width, src_height,
              dst_x, dst_y, depth, format, send_event, shmseg, offset);
}
