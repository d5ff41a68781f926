# SPDX-License-Identifier: MIT
# Sourced by the drives of the calculator: a virtual X server (Xvfb) with a
# window manager (openbox), and ways to find the calculator's windows.
# Sets DISPLAY; `work` must name a scratch folder; stop_virtual_desktop ends it.

fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits up to 20 s for a condition given as a command.
wait_for() {
  for _ in $(seq 200); do "$@" && return 0; sleep 0.1; done
  return 1
}

start_virtual_desktop() {
  exec 3<>"$work/displayfd"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  wait_for test -s "$work/displayfd" || fail "Xvfb did not start"
  export DISPLAY=":$(head -n 1 "$work/displayfd")"
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
}

stop_virtual_desktop() { kill "${wm:-}" "${xvfb:-}" 2>/dev/null || true; }

window_of() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
window_open() { test -n "$(window_of '^Vorbek Calculator$')"; }
box_open() { test -n "$(window_of '^dds-calculator$')"; }  # titled with the program's name
box_closed() { ! box_open; }
