#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Takes the README's pictures of the calculator, in a virtual X server (Xvfb)
# under the openbox window manager, cropped to the window and its frame:
#   screenshot.sh linux     docs/calculator.png, the Qt window of build/default
#   screenshot.sh windows   docs/calculator-windows.png, the Win32 window of
#                           build/mingw under wine (its own prefix in build/)
# Needs: xvfb openbox xdotool x11-utils imagemagick (and wine, fonts-wine).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
case "${1:-}" in
  linux) program=("$top/build/default/dds-calculator") out="$top/docs/calculator.png" ;;
  windows)
    export WINEPREFIX="$top/build/wineprefix-screenshot" WINEDEBUG=-all
    program=(wine "$top/build/mingw/dds-calculator.exe") out="$top/docs/calculator-windows.png"
    ;;
  *) echo "usage: screenshot.sh linux|windows" >&2; exit 2 ;;
esac
display=:57
work="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

Xvfb "$display" -screen 0 1280x800x24 >/dev/null 2>&1 &
sleep 1
export DISPLAY="$display"
openbox >/dev/null 2>&1 &
sleep 1
(cd "$work" && exec "${program[@]}" >/dev/null 2>&1) &
window="$(xdotool search --sync --onlyvisible --name '^Vorbek Calculator$' | head -n 1)"
xdotool windowactivate --sync "$window"
sleep 1
# The client area on the screen, and the frame around it (left, right, top, bottom).
x=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print $NF}')
y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/ {print $NF}')
width=$(xwininfo -id "$window" | awk '/Width:/ {print $NF}')
height=$(xwininfo -id "$window" | awk '/Height:/ {print $NF}')
read -r left right frame_top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | tr -d ',' |
  awk '{print $3, $4, $5, $6}')
import -window root \
  -crop "$((width + left + right))x$((height + frame_top + bottom))+$((x - left))+$((y - frame_top))" \
  +repage "$out"
echo "wrote $out"
