# SPDX-License-Identifier: MIT
# Sourced by the drives of the calculator: a virtual X server (Xvfb) with a
# window manager (openbox), and ways to find the calculator's windows and
# where they are. Sets DISPLAY; `work` must name a scratch folder;
# stop_virtual_desktop ends it.

fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits up to 20 s for a condition given as a command.
wait_for() {
  for _ in $(seq 200); do "$@" && return 0; sleep 0.1; done
  return 1
}

# start_virtual_desktop [WIDTHxHEIGHT], 1280x800 unless given.
start_virtual_desktop() {
  rm -f "$work/displayfd"
  exec 3<>"$work/displayfd"
  Xvfb -displayfd 3 -screen 0 "${1:-1280x800}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  wait_for test -s "$work/displayfd" || fail "Xvfb did not start"
  export DISPLAY=":$(head -n 1 "$work/displayfd")"
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
}

stop_virtual_desktop() {
  kill "${wm:-}" "${xvfb:-}" 2>/dev/null || true
  wait "${wm:-}" "${xvfb:-}" 2>/dev/null || true
  wm="" xvfb=""
}

window_of() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
window_open() { test -n "$(window_of '^Vorbek Calculator$')"; }
box_open() { test -n "$(window_of '^dds-calculator$')"; }  # titled with the program's name
box_closed() { ! box_open; }

# The id of the message box on show, if any.
box_window() { window_of '^dds-calculator$'; }
box_gone() { [ "$(box_window)" != "$1" ]; }
no_further_box() { sleep 1; ! box_open; }

# Answers the box on show with OK (Enter); fails unless it goes. Sets `box`
# to its id and `box_size` to its client size.
answer_box() {
  box="$(box_window)"
  box_size="$(client_size "$box")"
  xdotool key Return
  wait_for box_gone "$box" || fail "the box stayed"
}

# The client size of window $1, as WIDTHxHEIGHT.
client_size() { xwininfo -id "$1" | awk '/Width:/ {w = $NF} /Height:/ {h = $NF} END {print w "x" h}'; }

# Window $1 with its window manager's frame, as "LEFT TOP RIGHT BOTTOM" on the
# screen (RIGHT and BOTTOM just past it): its client area widened by the
# frame extents that the window manager sets.
frame_of() {
  local x y w h left=0 right=0 top=0 bottom=0 extents
  read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x = $NF}
    /Absolute upper-left Y:/ {y = $NF} /Width:/ {w = $NF} /Height:/ {h = $NF}
    END {print x, y, w, h}')
  extents="$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null)"
  if [[ "$extents" == *=* ]]; then
    IFS=', ' read -r left right top bottom <<<"${extents#*= }"
  fi
  echo "$((x - left)) $((y - top)) $((x + w + right)) $((y + h + bottom))"
}
