#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Drives the real calculator in a virtual X server, as a person would, with
# the keyboard and the mouse: Enter in an entry does nothing, Tab then Space
# runs Calculate and shows the completion box, Close ends the program.
# Usage: xvfb_drive.sh PATH/TO/dds-calculator
set -euo pipefail
calculator="$1"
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
start_virtual_desktop

cd "$work"
"$calculator" >"$work/app.log" 2>&1 &
app=$!
app_ended() { ! kill -0 "$app" 2>/dev/null; }

wait_for window_open || fail "the window did not open"
window="$(window_of '^Vorbek Calculator$')"
xdotool windowactivate --sync "$window"

# Focus starts in the clock entry; Enter there presses nothing.
xdotool key --window "$window" Return
sleep 1
box_open && fail "Enter in the clock entry opened a box"
ls "$work"/*.inc >/dev/null 2>&1 && fail "Enter in the clock entry wrote files"

# Tab to Calculate, Space presses it: the files and the completion box.
xdotool key Tab space
wait_for box_open || fail "Tab then Space showed no box"
test -s iftable.inc && test -s decades.inc || fail "Calculate wrote no files"
grep -q "retlw    039h     ;    10700000.000" iftable.inc || fail "iftable.inc is not the defaults' table"
xdotool key Return   # OK
wait_for box_closed || fail "the box stayed"

# Close, with the mouse, ends the program.
xdotool windowactivate --sync "$window"
xdotool mousemove --window "$window" 148 68 click 1
wait_for app_ended || fail "Close did not end the program"
wait "$app" || fail "the program exited with $?"
app=""
echo "1 passed, 0 failed"
