// SPDX-License-Identifier: MIT
// Where a form opens: the one rule both backends follow, in their own pixels.
#ifndef DDS_TOOLKIT_PLACEMENT_H_
#define DDS_TOOLKIT_PLACEMENT_H_

namespace toolkit {

// A rectangle on the screen: its top-left corner and its size.
struct ScreenRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// `window` as it is where it lies wholly within `area`; otherwise moved, on
// each axis where it reaches beyond the area, just enough to lie within it.
// A window larger than the area on an axis starts where the area starts, so
// that its title bar and system menu stay within reach.
ScreenRect FitWithin(const ScreenRect& window, const ScreenRect& area);

}  // namespace toolkit

#endif  // DDS_TOOLKIT_PLACEMENT_H_
