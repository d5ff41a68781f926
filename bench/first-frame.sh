#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times the calculator's start, exec to its first painted frame, against
# bench/floor_window, a bare Qt 6 Widgets window with the same widgets, in a
# virtual X server (Xvfb, no window manager). Runs alternate, and the ratio is
# of the medians. The first frame is the first image a program puts on the X
# server, seen by bench/first_frame_shim.so preloaded into it.
# Usage: bench/first-frame.sh [BUILD_DIR] [RUNS]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:-$top/build/default}")"
runs="${2:-100}"
cmake --build "$build" --target dds-calculator floor_window first_frame_shim time_starts >/dev/null

work="$(mktemp -d)"
trap 'kill "${xvfb:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
exec 3<>"$work/displayfd"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/displayfd" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/displayfd")" QT_QPA_PLATFORM=xcb
export DDS_FIRST_FRAME_SHIM="$build/bench/libfirst_frame_shim.so"
"$build/bench/time_starts" first-frame "$runs" "$work" \
  -- "$build/dds-calculator" -- "$build/bench/floor_window"
