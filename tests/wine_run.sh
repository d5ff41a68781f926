#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The emulator of the Windows build: runs PROGRAM ARGUMENT... under wine, and
# runs it once more where wine itself failed to launch it, and only there:
#  - it ended with status 1, printed nothing on standard output, and its
#    standard error holds wine's own client errors and nothing else (as
#    "wine client error:0: recvmsg: Connection reset by peer");
#  - or it printed nothing at all within DDS_WINE_SILENCE seconds (60).
# Whatever else a launch does, and whatever the second launch does, is the
# program's own: its output, its errors and its status are passed on as they
# are. A launch run again is noted, with the program and its arguments (for a
# test, its --gtest_filter), on standard error (or the descriptor
# DDS_WINE_NOTES_FD, for scripts that compare the program's standard error)
# and at the end of the file DDS_WINE_RETRY_LOG.
# Usage: wine_run.sh PROGRAM [ARGUMENT...]
set -uo pipefail
silence="${DDS_WINE_SILENCE:-60}"
export WINEDEBUG="${WINEDEBUG:--all}" # wine's own chatter only when asked for
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
exec 4<&0 # a background job would otherwise read /dev/null

# One launch. Standard output is passed on as it comes; standard error is
# held back until the verdict. Sets `status`, and `silent` where the launch
# was stopped for printing nothing in time.
launch() {
  : >"$scratch/out"
  : >"$scratch/err"
  rm -f "$scratch/silent"
  exec 3> >(exec tee "$scratch/out")
  local tee=$!
  # A session of its own, so that a stop ends all that the launch started.
  setsid wine "$@" <&4 >&3 2>"$scratch/err" 3>&- 4<&- &
  local program=$!
  exec 3>&-
  (
    trap 'kill "$nap" 2>/dev/null; exit' TERM
    sleep "$silence" &
    nap=$!
    wait "$nap"
    if [ ! -s "$scratch/out" ] && [ ! -s "$scratch/err" ]; then
      : >"$scratch/silent"
      kill -- -"$program"
    fi
  ) </dev/null >/dev/null 2>&1 3>&- 4<&- &
  local watchdog=$!
  wait "$program"
  status=$?
  kill "$watchdog" 2>/dev/null
  wait "$watchdog" "$tee" 2>/dev/null
  silent=false
  [ ! -e "$scratch/silent" ] || silent=true
}

# Wine's verdict on the launch just made, if wine failed it: empty otherwise.
wine_fault() {
  if $silent; then
    echo "no output at all in $silence s"
  elif [ "$status" = 1 ] && [ ! -s "$scratch/out" ] && [ -s "$scratch/err" ] &&
    ! tr -d '\r' <"$scratch/err" | grep -qv '^wine client error:'; then
    tr -d '\r' <"$scratch/err" | paste -s -d ' '
  fi
}

# note MESSAGE PROGRAM [ARGUMENT...]
note() {
  local text
  text="wine_run: $(basename "$2") ${*:3}: $1"
  if [ -n "${DDS_WINE_NOTES_FD:-}" ]; then echo "$text" >&"$DDS_WINE_NOTES_FD"; else echo "$text" >&2; fi
  [ -z "${DDS_WINE_RETRY_LOG:-}" ] || echo "$(date '+%F %T') $text" >>"$DDS_WINE_RETRY_LOG"
}

launch "$@"
fault="$(wine_fault)"
if [ -n "$fault" ]; then
  note "wine failed to launch it ($fault); run again" "$@"
  launch "$@"
  fault="$(wine_fault)"
  [ -z "$fault" ] || note "wine failed the second launch too ($fault)" "$@"
fi
cat "$scratch/err" >&2
exit "$status"
