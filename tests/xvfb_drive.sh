#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Drives the real calculator in a virtual X server, as a person would, with
# the keyboard and the mouse: Enter in an entry does nothing, Tab then Space
# runs Calculate and shows the completion box, Close ends the program.
# Usage: xvfb_drive.sh PATH/TO/dds-calculator
set -euo pipefail
calculator="$1"
work="$(mktemp -d)"
cleanup() {
  kill "${app:-}" "${wm:-}" "${xvfb:-}" 2>/dev/null || true
  # DDS_KEEP_LOG=1 shows what the calculator printed, when a run fails.
  if [ -n "${DDS_KEEP_LOG:-}" ]; then cat "$work/app.log" >&2 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits up to 10 s for a condition given as a command.
wait_for() {
  for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
  return 1
}

exec 3<> "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
wait_for test -s "$work/displayfd" || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/displayfd")"
openbox >/dev/null 2>&1 &
wm=$!
sleep 1

cd "$work"
"$calculator" >"$work/app.log" 2>&1 &
app=$!
window_of() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
window_open() { test -n "$(window_of '^Vorbek Calculator$')"; }
box_open() { test -n "$(window_of '^dds-calculator$')"; }
box_closed() { ! box_open; }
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
