// SPDX-License-Identifier: MIT
// What the toolkit does the same on every backend.
#include <algorithm>
#include <exception>

#include "placement.h"
#include "toolkit.h"

namespace toolkit {

namespace {

// The start of a span of `length` on one axis, moved into [area_start,
// area_start + area_length) as little as it can be.
int FittedStart(int start, int length, int area_start, int area_length) {
  const int area_end = area_start + area_length;
  if (start + length > area_end) start = area_end - length;
  return std::max(start, area_start);
}

}  // namespace

void RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowError(e.what());
  } catch (...) {
    ShowError(Translate("toolkit", "Unknown error"));
  }
}

ScreenRect FitWithin(const ScreenRect& window, const ScreenRect& area) {
  return {FittedStart(window.left, window.width, area.left, area.width),
          FittedStart(window.top, window.height, area.top, area.height), window.width,
          window.height};
}

}  // namespace toolkit
