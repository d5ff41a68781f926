#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# dds-tables(1) reads as a man page should: the options come right after the
# description, and how the files are written (locks, renames, sticky folders,
# signals) has a section of its own after them, not in the description. Both
# pages are as groff reads them, without a warning.
# Usage: man_page_layout.sh DATA_DIR
set -euo pipefail
page="$1/dds-tables.1"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
sections="$(sed -n 's/^\.SH //p' "$page" | tr -d '"' | paste -sd '|')"
case "$sections" in
  "NAME|SYNOPSIS|DESCRIPTION|OPTIONS|WRITING THE FILES|"*) ;;
  *) fail "sections in the order $sections" ;;
esac
# The text of one section, from its .SH to the next.
section() { awk -v name="$1" '/^\.SH /{inside = ($0 == ".SH " name)} inside' "$page"; }
for detail in flock rename sticky SIGINT SIGKILL; do
  ! section DESCRIPTION | grep -q "$detail" || fail "DESCRIPTION holds \"$detail\""
  section "WRITING THE FILES" | grep -q "$detail" || fail "WRITING THE FILES lacks \"$detail\""
done
if command -v groff >/dev/null; then
  for manual in "$1"/*.1; do
    said="$(LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 "$manual" 2>&1)"
    [ -z "$said" ] || fail "groff on $(basename "$manual"): $said"
  done
fi
echo "the options first, the files' details after them"
