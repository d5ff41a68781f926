#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One wineserver for a whole run of the Windows build's tests, in the prefix
# that WINEPREFIX names: `start` before the first test, `stop` after the last
# (the CTest fixture wine_server). Left to itself, wine starts a server with
# the first program and ends it a few seconds after the last one; with many
# programs starting and ending at once, a program now and then reaches a
# server that is going away, and fails before it has begun.
# Usage: wine_server.sh start PROGRAM [ARGUMENT...]   (a first program to run)
#        wine_server.sh stop
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the prefix of the tests (ctest --preset mingw does)}"
export WINEDEBUG=-all
log="$WINEPREFIX.log" # what wine and its services say, beside the prefix
mkdir -p "$(dirname "$WINEPREFIX")"
case "${1:-}" in
  start)
    shift
    # A server left by a run that was stopped halfway, and its programs.
    wineserver -k 2>/dev/null || true
    wineserver -w
    wineboot -i >>"$log" 2>&1
    # wineboot's own server ends a few seconds after it; then the lasting one.
    wineserver -w
    wineserver -p </dev/null >>"$log" 2>&1 # returns once it takes programs
    # The first program starts wine's services, which last as long as the
    # server: started here, they write to the log, not into a test's output.
    "$(dirname "$0")/wine_run.sh" "$@" </dev/null >>"$log" 2>&1
    echo "wineserver started for $WINEPREFIX"
    ;;
  stop)
    wineserver -k 2>/dev/null || true
    wineserver -w
    echo "wineserver stopped for $WINEPREFIX"
    ;;
  *)
    echo "usage: wine_server.sh start PROGRAM [ARGUMENT...] | stop" >&2
    exit 2
    ;;
esac
