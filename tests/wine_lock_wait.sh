#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# dds-tables.exe under wine behind another run's lock on its folder (held by
# hold_folder_lock.exe, as a run holds it): after a second it says that it is
# waiting, then, once the lock is free, writes the files of the Linux
# dds-tables. A run that finds the folder free says nothing.
# Usage: wine_lock_wait.sh WINE dds-tables.exe hold_folder_lock.exe HOST_DDS_TABLES
set -euo pipefail
wine="$1"
program="$(realpath "$2")"
holder="$(realpath "$3")"
host="$(realpath "$4")"
work="$(mktemp -d)"
holding=""
trap '[ -z "$holding" ] || wait "$holding" || true; rm -rf "$work"' EXIT
export WINEDEBUG=-all
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir "$work/expected" "$work/case"
(cd "$work/expected" && "$host" -c 50 -q)
cd "$work/case"

"$wine" "$program" -c 50 2>free.err >/dev/null || fail "a run into a free folder failed: $(cat free.err)"
[ ! -s free.err ] || fail "a run into a free folder said: $(cat free.err)"
rm -f iftable.inc decades.inc

"$wine" "$holder" . 6000 >held 2>holder.err &
holding=$!
for _ in $(seq 600); do
  grep -q held held 2>/dev/null && break
  kill -0 "$holding" 2>/dev/null || fail "hold_folder_lock ended: $(cat holder.err)"
  sleep 0.05
done
grep -q held held || fail "hold_folder_lock never held the lock"

status=0
"$wine" "$program" -c 50 >out 2>err || status=$?
said="$(tr -d '\r' <err)"
wait "$holding" || fail "hold_folder_lock failed: $(cat holder.err)"
holding=""
[ "$status" = 0 ] || fail "exit $status: $said"
case "$said" in
  "dds-tables: waiting for another dds-tables writing into "*"…") ;;
  *) fail "no word of the wait: '$said'" ;;
esac
[ "$(printf '%s\n' "$said" | wc -l)" = 1 ] || fail "more than the one line: $said"
cmp -s iftable.inc "$work/expected/iftable.inc" || fail "iftable.inc differs from the host's"
cmp -s decades.inc "$work/expected/decades.inc" || fail "decades.inc differs from the host's"
echo "the wait was told: $said"
