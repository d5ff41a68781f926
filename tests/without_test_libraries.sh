#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures the tree as a system without GoogleTest, gmpxx and Qt Test
# would: the configure must succeed and say what it leaves out, so that the
# programs still build there.
# Usage: without_test_libraries.sh SOURCE_DIR BUILD_DIR GENERATOR CXX_COMPILER
set -uo pipefail
source="$1"
build="$2"
rm -rf "$build"
# No .pc files for pkg-config, so no gmpxx; Qt's own search for its Test
# component, switched off.
output="$(PKG_CONFIG_LIBDIR=/nonexistent cmake -S "$source" -B "$build" -G "$3" \
  -DCMAKE_CXX_COMPILER="$4" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=TRUE \
  -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=TRUE 2>&1)"
status=$?
failed=0
if [ $status -ne 0 ]; then
  echo "$output"
  echo "FAIL: the configure failed (exit $status)"
  failed=1
fi
for said in "GoogleTest not found" "gmpxx not found" "Qt 6 Test not found"; do
  grep -q "$said" <<<"$output" || { echo "FAIL: the configure did not say \"$said\""; failed=1; }
done
rm -rf "$build"
[ $failed = 0 ] && echo "configured without GoogleTest, gmpxx and Qt Test"
exit $failed
