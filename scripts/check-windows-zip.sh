#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Windows download of a mingw build (its windows_zip target) and checks it:
# both .exe files, stripped, with README.txt and LICENSE.txt, under 3 MB.
# Usage: check-windows-zip.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
cmake --build "$build" --target windows_zip >/dev/null
zip="$(ls "$build"/dds-calculator-*-win64.zip | head -n 1)"
size=$(stat -c %s "$zip")
echo "package: $zip ($size bytes)"
[ "$size" -lt 3000000 ] || { echo "FAIL: the zip is $size bytes, not under 3 MB"; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && unzip -q "$zip")
for file in dds-calculator.exe dds-tables.exe README.txt LICENSE.txt; do
  [ -s "$work/$file" ] || { echo "FAIL: $file missing from the zip"; exit 1; }
done
for program in dds-calculator.exe dds-tables.exe; do
  if x86_64-w64-mingw32-objdump -h "$work/$program" | grep -q '\.debug_'; then
    echo "FAIL: $program is not stripped"
    exit 1
  fi
done
echo "1 passed, 0 failed"
