#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows programs import only DLLs that every Windows has: they run from
# a folder with nothing else in it.
# Usage: windows_imports.sh OBJDUMP PROGRAM.exe...
set -euo pipefail
objdump="$1"
shift
allowed=" kernel32.dll user32.dll gdi32.dll comctl32.dll msvcrt.dll "
failed=0
for program in "$@"; do
  imports="$("$objdump" -p "$program" | awk '/DLL Name:/ {print tolower($3)}')"
  [ -n "$imports" ] || { echo "FAIL: no imports read from $program"; failed=1; }
  for dll in $imports; do
    case "$allowed" in
      *" $dll "*) ;;
      *) echo "FAIL: $(basename "$program") imports $dll"; failed=1 ;;
    esac
  done
  echo "$(basename "$program"): $(echo $imports)"
done
[ "$failed" = 0 ] && echo "$# passed, 0 failed"
exit "$failed"
