#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Drives the real calculator in a virtual X server, as a person would, with
# the keyboard and the mouse: the window opens at its designed place; Enter
# in an entry does nothing; Tab then Space runs Calculate and shows the
# completion box alone; a typo shows the warning box first, then the
# completion box; Close ends the program. Then, on an 800 × 600 screen and at
# a scale of 2, the window opens moved just enough to lie on the screen.
# Usage: xvfb_drive.sh PATH/TO/dds-calculator
set -euo pipefail
calculator="$(realpath "$1")"
work="$(mktemp -d)"
source "$(dirname "$0")/virtual_desktop.sh"
cleanup() {
  kill "${app:-}" 2>/dev/null || true
  stop_virtual_desktop
  # DDS_KEEP_LOG=1 shows what the calculator printed, when a run fails.
  if [ -n "${DDS_KEEP_LOG:-}" ]; then cat "$work/app.log" >&2 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
passed=0
pass() { passed=$((passed + 1)); }
app_ended() { ! kill -0 "$app" 2>/dev/null; }

# Starts the calculator in $work, with the environment given (NAME=VALUE ...).
start() {
  (cd "$work" && exec env "$@" "$calculator" >>"$work/app.log" 2>&1) &
  app=$!
  wait_for window_open || fail "the window did not open"
  window="$(window_of '^Vorbek Calculator$')"
  xdotool windowactivate --sync "$window"
}

# Close, with the mouse, ends the program; at a scale of $1 (1 unless given).
close() {
  local scale="${1:-1}"
  xdotool windowactivate --sync "$window"
  xdotool mousemove --window "$window" $((148 * scale)) $((68 * scale)) click 1
  wait_for app_ended || fail "Close did not end the program"
  wait "$app" || fail "the program exited with $?"
  app=""
}

start_virtual_desktop
start QT_QPA_PLATFORM=xcb

# At the designed place, its frame's corner at 795, 315.
read -r left top _ _ < <(frame_of "$window")
[ "$left $top" = "795 315" ] || fail "the window opened at $left, $top, not 795, 315"
pass

# Focus starts in the clock entry; Enter there presses nothing.
xdotool key --window "$window" Return
sleep 1
box_open && fail "Enter in the clock entry opened a box"
ls "$work"/*.inc >/dev/null 2>&1 && fail "Enter in the clock entry wrote files"
pass

# Tab to Calculate, Space presses it: the files and the completion box, alone.
xdotool key Tab space
wait_for box_open || fail "Tab then Space showed no box"
test -s "$work/iftable.inc" && test -s "$work/decades.inc" || fail "Calculate wrote no files"
grep -q "retlw    039h     ;    10700000.000" "$work/iftable.inc" ||
  fail "iftable.inc is not the defaults' table"
answer_box
completion_size="$box_size"
no_further_box || fail "the defaults showed a second box"
cp "$work/decades.inc" "$work/defaults.decades"
pass

# A typo, 5O for 50: the files written, a first box with the warnings (its
# text in several lines, so taller than the completion box), then the
# completion box.
xdotool windowactivate --sync "$window"
xdotool mousemove --window "$window" 50 34 click 1
xdotool key ctrl+a
xdotool type --delay 30 5O
xdotool mousemove --window "$window" 52 68 click 1
wait_for box_open || fail "the typo showed no box"
cmp -s "$work/decades.inc" "$work/defaults.decades" && fail "the typo's decades.inc was not written"
answer_box
first="$box" first_size="$box_size"
wait_for box_open || fail "the typo showed only one box"
[ "$(box_window)" != "$first" ] || fail "the typo's first box came back"
answer_box
[ "$box_size" = "$completion_size" ] || fail "the typo's second box is not the completion box"
[ "${first_size#*x}" -gt "${completion_size#*x}" ] ||
  fail "the typo's first box ($first_size) is no taller than the completion box ($completion_size)"
no_further_box || fail "the typo showed a third box"
pass

close
pass

# Where the window would reach beyond the screen, it is moved just enough to
# lie on it: on an 800 × 600 screen to the left alone, its top where designed;
# at a scale of 2 (its designed place then 1590, 630) up and to the left.
# Wholly on the screen, frame and all, touching the edges it was moved to: to
# the pixel, or at a scale of 2 to within one, as the frame's 1-pixel border
# is half a pixel of the window's.
check_fitted() {  # SCALE WIDTHxHEIGHT EXPECTED_TOP|bottom SLACK
  local scale="$1" size="$2" expected_top="$3" slack="$4" width height left top right bottom
  shift 4
  width="${size%x*}" height="${size#*x}"
  stop_virtual_desktop
  start_virtual_desktop "$size"
  start QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale"
  sleep 0.5  # the window manager's frame, and the move it may bring
  read -r left top right bottom < <(frame_of "$window")
  local at="$left,$top to $right,$bottom on $size at a scale of $scale"
  [ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ "$right" -le "$width" ] &&
    [ "$bottom" -le "$height" ] || fail "the window is not wholly on the screen: $at"
  [ "$right" -ge $((width - slack)) ] || fail "the window was not moved just enough to the left: $at"
  if [ "$expected_top" = bottom ]; then
    [ "$bottom" -ge $((height - slack)) ] || fail "the window was not moved just enough up: $at"
  else
    [ "$top" -eq "$expected_top" ] || fail "the window's top moved: $at"
  fi
  close "$scale"
  pass
}
check_fitted 1 800x600 315 0
check_fitted 2 1280x800 bottom 1

echo "$passed passed, 0 failed"
