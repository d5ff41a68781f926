#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's Makefile rule, taken from the README itself, under make -j4:
# dds-tables runs once for both files, and not again while they are new.
# Usage: makefile_rule.sh README.md PATH/TO/dds-tables
set -euo pipefail
readme="$1"
tables="$(realpath "$2")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The first ```make block of the README.
awk '/^```make$/ {inside = 1; next} inside && /^```$/ {exit} inside {print}' "$readme" \
  >"$work/Makefile"
grep -q '&:' "$work/Makefile" || fail "the README's rule is not a grouped target"

# A dds-tables on PATH that notes each run, then does the real one.
mkdir "$work/bin"
cat >"$work/bin/dds-tables" <<WRAPPER
#!/bin/sh
echo run >>"$work/runs"
exec "$tables" "\$@"
WRAPPER
chmod +x "$work/bin/dds-tables"

cd "$work"
PATH="$work/bin:$PATH" make -j4 iftable.inc decades.inc >/dev/null
[ "$(wc -l <runs)" -eq 1 ] || fail "dds-tables ran $(wc -l <runs) times under make -j4"
test -s iftable.inc && test -s decades.inc || fail "the files were not made"
PATH="$work/bin:$PATH" make -j4 iftable.inc decades.inc >/dev/null
[ "$(wc -l <runs)" -eq 1 ] || fail "dds-tables ran again for up-to-date files"
mkdir expected && (cd expected && "$tables" --clock 180 --if 10.7 --quiet)
cmp iftable.inc expected/iftable.inc && cmp decades.inc expected/decades.inc
echo "1 passed, 0 failed"
