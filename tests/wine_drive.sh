#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Drives the Windows calculator (the Win32 window) under wine, in a virtual X
# server with a window manager, as a person would: the window's title and
# client size, at 96 DPI and at 144; Enter in an entry does nothing; Tab then
# Space writes both files and shows the completion box alone; a table of
# entries, typed in, writes the very bytes that the Linux dds-tables writes
# for them, and where dds-tables warns, shows the warning box before the
# completion box; an empty clock shows the error box and leaves the files;
# Close ends it. Then, on an 800 × 600 screen, the window opens moved just
# enough to lie on it.
# Usage: wine_drive.sh PATH/TO/dds-calculator.exe PATH/TO/host/dds-tables
# Needs wine, Xvfb, openbox and xdotool; WINEPREFIX names the prefix to use,
# whose wineserver may serve other tests at the same time: the drive ends
# only the calculator that it started, never the server.
set -euo pipefail
for tool in wine Xvfb openbox xdotool xwininfo; do
  if ! command -v "$tool" >/dev/null; then
    # CI installs them all; a missing one there is a broken set-up, not a skip.
    [ -n "${CI:-}" ] && { echo "FAIL: $tool missing in CI" >&2; exit 1; }
    echo "SKIP: $tool not found" >&2
    exit 77
  fi
done
calculator="$(realpath "$1")"
tables="$(realpath "$2")"
work="$(mktemp -d)"
source "$(dirname "$0")/virtual_desktop.sh"
cleanup() {
  kill "${app:-}" 2>/dev/null || true
  stop_virtual_desktop
  rm -rf "$work"
}
trap cleanup EXIT
passed=0
pass() { passed=$((passed + 1)); }

start_virtual_desktop
export WINEDEBUG=-all
: "${WINEPREFIX:?WINEPREFIX must name the wine prefix}"

app_ended() { ! kill -0 "$app" 2>/dev/null; }

# Starts the calculator in $work/run at a resolution of $1 DPI.
start() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  mkdir -p "$work/run"
  (cd "$work/run" && exec wine "$calculator" >"$work/app.log" 2>&1) &
  app=$!
  wait_for window_open || fail "the window did not open at $1 DPI"
  window="$(window_of '^Vorbek Calculator$')"
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  sleep 0.5
}

stop() {
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  app=""
}

# At 144 DPI the 96-DPI layout is scaled by 1.5: 202 × 89 becomes 303 × 134.
start 144
[ "$(client_size "$window")" = 303x134 ] || fail "client size at 144 DPI: $(client_size "$window")"
pass
stop

start 96
[ "$(client_size "$window")" = 202x89 ] || fail "client size at 96 DPI: $(client_size "$window")"
read -r _ designed_top _ _ < <(frame_of "$window")
pass

# Where a point of the 96-DPI layout is on the screen, for the mouse.
click_at() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.3; }

# Focus starts in the clock entry; Enter there presses nothing.
xdotool key --window "$window" Return
sleep 1
box_open && fail "Enter in the clock entry opened a box"
ls "$work/run"/*.inc >/dev/null 2>&1 && fail "Enter in the clock entry wrote files"
pass

# Tab to Calculate, Space presses it: the defaults' files and the completion
# box, alone.
mkdir "$work/reference"
(cd "$work/reference" && "$tables" --quiet --clock 50 --if 10.7)
xdotool key Tab space
wait_for box_open || fail "Tab then Space showed no box"
cmp "$work/run/iftable.inc" "$work/reference/iftable.inc" || fail "iftable.inc of the defaults"
cmp "$work/run/decades.inc" "$work/reference/decades.inc" || fail "decades.inc of the defaults"
answer_box
completion_size="$box_size"
no_further_box || fail "the defaults showed a second box"
pass

# Types `2` into the entry at the layout point `1`, replacing what was there
# (wine's edit boxes take no Ctrl+A, so Home, then Shift+End).
type_into() {
  click_at "${1% *}" "${1#* }"
  xdotool key Home shift+End BackSpace
  [ -z "$2" ] || xdotool type --delay 30 -- "$2"
}
clock_entry="50 34"
if_entry="148 34"
calculate="52 68"
close="148 68"

# A table of entries: each run must write what dds-tables writes for the same
# texts over the same earlier files (an IF of 0 leaves iftable.inc alone),
# before any box shows. Where dds-tables warns (the typo 5O among them), the
# warning box comes first, its text in several lines and so taller than the
# completion box, which follows; elsewhere the completion box alone.
cases=("180|0.455" "50 MHz|10,7" "5O|10.7" "4294.967296|0.0000025" "125|0" "0.0001|abc")
for entry in "${cases[@]}"; do
  clock="${entry%%|*}"
  if_text="${entry#*|}"
  run="'$clock' / '$if_text'"
  cp "$work/run"/*.inc "$work/reference/"
  warnings="$(cd "$work/reference" &&
    "$tables" --quiet --clock "$clock" --if "$if_text" 2>&1 >/dev/null | grep -c ': warning: ' || true)"
  type_into "$clock_entry" "$clock"
  type_into "$if_entry" "$if_text"
  click_at $calculate
  wait_for box_open || fail "no box for $run"
  for file in iftable.inc decades.inc; do
    cmp "$work/run/$file" "$work/reference/$file" || fail "$file for $run"
  done
  answer_box
  if [ "$warnings" -gt 0 ]; then
    first_size="$box_size"
    wait_for box_open || fail "one box for $run, where dds-tables gives $warnings warnings"
    answer_box
    [ "${first_size#*x}" -gt "${completion_size#*x}" ] ||
      fail "the first box for $run ($first_size) is no taller than the completion box"
  fi
  [ "$box_size" = "$completion_size" ] || fail "the last box for $run is not the completion box"
  no_further_box || fail "another box for $run"
  pass
done

# An empty clock: the error box, and the files as they were.
cp "$work/run"/*.inc "$work/reference/"
type_into "$clock_entry" ""
click_at $calculate
wait_for box_open || fail "an empty clock showed no box"
for file in iftable.inc decades.inc; do
  cmp "$work/run/$file" "$work/reference/$file" || fail "an empty clock changed $file"
done
xdotool key Return
wait_for box_closed || fail "the error box stayed"
pass

# Close, with the mouse, ends the program.
xdotool windowactivate --sync "$window" 2>/dev/null || true
click_at $close
wait_for app_ended || fail "Close did not end the program"
app=""
pass

# On an 800 × 600 screen the designed place would leave most of the window
# beyond its right edge: moved to the left just enough to lie on it, frame
# and all, its top where designed. The program reckons with the frame that
# Windows would draw, 3 pixels a side, which is wider than the window
# manager's: its right edge may stop up to 4 pixels short of the screen's.
stop
stop_virtual_desktop
start_virtual_desktop 800x600
start 96
read -r left top right bottom < <(frame_of "$window")
at="$left,$top to $right,$bottom"
[ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ "$right" -le 800 ] && [ "$bottom" -le 600 ] ||
  fail "the window is not wholly on an 800 × 600 screen: $at"
[ "$right" -ge 796 ] || fail "the window was not moved just enough to the left: $at"
[ "$top" -eq "$designed_top" ] || fail "the window's top moved from $designed_top: $at"
pass
stop
echo "$passed passed, 0 failed"
