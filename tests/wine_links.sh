#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# dds-tables.exe under wine, on links made on the Linux side, which wine
# follows as Windows follows its own: a link to an existing file, and a chain
# of two, are written through and stay links; one file named twice (a link to
# the other output, or two spellings of one file) is refused with nothing
# changed; two hard links of one file are two files. The bytes are those of
# the Linux dds-tables. (Wine makes no links of its own and shows a link to
# nothing as no link at all: those are left to Windows itself.)
# Usage: wine_links.sh WINE PATH/TO/dds-tables.exe PATH/TO/host/dds-tables
set -euo pipefail
wine="$1"
program="$(realpath "$2")"
host="$(realpath "$3")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export WINEDEBUG=-all
# A launch that the emulator runs again is noted here, not in what is compared.
exec 9>&2
export DDS_WINE_NOTES_FD=9
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir "$work/expected"
(cd "$work/expected" && "$host" -c 50 -i 10.7 -q)

# A folder of its own for each case, with `firmware` in it; the case runs there.
fresh() {
  rm -rf "$work/case"
  mkdir -p "$work/case/firmware"
  cd "$work/case"
}
# dds-tables.exe in the case's folder; its standard error, CR LF made LF, in $said.
run() {
  local status=0
  said="$("$wine" "$program" -c 50 -i 10.7 -q 2>&1 >/dev/null | tr -d '\r')" || status=$?
  return "$status"
}
# Every name under the case's folder, with where each link points.
state() { find . -printf '%p %y %l\n' | sort; }

fresh
echo earlier >firmware/decades.inc
echo earlier >firmware/if.inc
ln -s firmware/decades.inc decades.inc
ln -s next.inc iftable.inc
ln -s firmware/if.inc next.inc
before="$(state)"
run || fail "links to existing files: exit $?: $said"
cmp -s firmware/decades.inc "$work/expected/decades.inc" || fail "decades.inc was not written through"
cmp -s firmware/if.inc "$work/expected/iftable.inc" || fail "a chain of two was not written through"
[ "$(state)" = "$before" ] || fail "links or names changed: $(state)"

# iftable.inc and decades.inc are one file, `file`: refused, nothing changed.
refused_as_one_file() {
  local what="$1" file="$2" before
  before="$(state)"
  if run; then fail "$what was taken"; fi
  [ "$said" = "dds-tables: error: cannot write decades.inc: iftable.inc and decades.inc are the same file" ] ||
    fail "$what: $said"
  [ "$(state)" = "$before" ] && [ "$(cat "$file")" = earlier ] || fail "$what: the refused run changed files"
}

fresh
echo earlier >decades.inc
ln -s decades.inc iftable.inc
refused_as_one_file "iftable.inc a link to decades.inc" decades.inc

fresh
echo earlier >firmware/real.inc
ln -s firmware/real.inc decades.inc
ln -s firmware/../firmware/real.inc iftable.inc
refused_as_one_file "two spellings of one file" firmware/real.inc

fresh
echo earlier >firmware/both.inc
ln firmware/both.inc decades.inc
ln firmware/both.inc iftable.inc
run || fail "two hard links: exit $?: $said"
cmp -s decades.inc "$work/expected/decades.inc" && cmp -s iftable.inc "$work/expected/iftable.inc" ||
  fail "two hard links did not become two files"
[ "$(cat firmware/both.inc)" = earlier ] || fail "the earlier file of two hard links changed"

echo "links under wine: 4 cases passed"
