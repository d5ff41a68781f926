#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The verdicts of tests/wine_run.sh, with a stand-in for wine that plays one
# part a launch: only a launch that wine itself failed is run again, once;
# what the program says and its status come through as they are; each second
# launch is noted on standard error and in the log.
# Usage: wine_run_test.sh PATH/TO/wine_run.sh
set -euo pipefail
runner="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# The stand-in plays the part on line N of $work/parts at its Nth launch.
cat >"$work/bin/wine" <<'PLAY'
#!/usr/bin/env bash
echo x >>"$WORK/launches"
part="$(sed -n "$(wc -l <"$WORK/launches")p" "$WORK/parts")"
case "$part" in
  fine) echo "out: $*"; echo "own note" >&2; cat ;;
  reset) echo "wine client error:0: recvmsg: Connection reset by peer" >&2; exit 1 ;;
  hang) sleep 30 ;;
  own-error) echo "dds-tables: error: no clock" >&2; exit 1 ;;
  reset-and-own) echo "wine client error:0: write: Bad file descriptor" >&2; echo "own" >&2; exit 1 ;;
  reset-with-output) echo "[ RUN      ] A.B"; echo "wine client error:0: x" >&2; exit 1 ;;
  reset-status-3) echo "wine client error:0: x" >&2; exit 3 ;;
  quiet-1) exit 1 ;;
  slow) echo "started"; sleep 2; echo "ended" ;;
esac
PLAY
chmod +x "$work/bin/wine"

failed=0
# case PARTS STATUS LAUNCHES NOTES: the stand-in's parts (comma-separated) and
# what the runner must give: its status, the launches, the notes logged.
case_() {
  local parts="$1" status=0
  tr , '\n' <<<"$parts" >"$work/parts"
  rm -f "$work/launches" "$work/log"
  : >"$work/log"
  echo stdin-text | WORK="$work" PATH="$work/bin:$PATH" DDS_WINE_SILENCE=1 \
    DDS_WINE_RETRY_LOG="$work/log" "$runner" prog.exe --gtest_filter=A.B \
    >"$work/out" 2>"$work/err" || status=$?
  local got
  got="$status $(wc -l <"$work/launches") $(wc -l <"$work/log")"
  if [ "$got" != "$2 $3 $4" ]; then
    echo "FAIL: $parts: status, launches, notes $got, not $2 $3 $4" >&2
    sed 's/^/  /' "$work/err" >&2
    failed=$((failed + 1))
  fi
}
case_ fine 0 1 0
case_ reset,fine 0 2 1
case_ reset,reset 1 2 2
case_ hang,fine 0 2 1
case_ hang,hang 143 2 2
case_ reset,own-error 1 2 1
case_ own-error,fine 1 1 0
case_ reset-and-own,fine 1 1 0
case_ reset-with-output,fine 1 1 0
case_ reset-status-3,fine 3 1 0
case_ quiet-1,fine 1 1 0
case_ slow,fine 0 1 0

# What passes through: the program's output, its standard error and its
# standard input as they are; wine's error of the failed launch is only noted,
# and the note names the test.
case_ reset,fine 0 2 1
printf 'out: prog.exe --gtest_filter=A.B\nstdin-text\n' | cmp -s - "$work/out" ||
  { echo "FAIL: the output of the second launch: $(cat "$work/out")" >&2; failed=$((failed + 1)); }
grep -q '^own note$' "$work/err" && ! grep -q '^wine client error' "$work/err" ||
  { echo "FAIL: standard error: $(cat "$work/err")" >&2; failed=$((failed + 1)); }
grep -q 'prog.exe --gtest_filter=A.B: wine failed to launch it (wine client error:0: recvmsg: Connection reset by peer); run again$' \
  "$work/log" || { echo "FAIL: the log: $(cat "$work/log")" >&2; failed=$((failed + 1)); }
# A script that compares standard error takes the note on a descriptor of its own.
tr , '\n' <<<"reset,fine" >"$work/parts"
rm -f "$work/launches"
(WORK="$work" PATH="$work/bin:$PATH" DDS_WINE_NOTES_FD=9 "$runner" prog.exe </dev/null \
  >/dev/null 2>"$work/err" 9>"$work/notes")
[ "$(cat "$work/err")" = "own note" ] && grep -q 'run again$' "$work/notes" ||
  { echo "FAIL: the note on descriptor 9: $(cat "$work/err")" >&2; failed=$((failed + 1)); }

[ "$failed" = 0 ] || exit 1
echo "wine_run: every verdict as expected"
