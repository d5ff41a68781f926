#!/usr/bin/env bash
# Set-up and the whole test suite, from a clean clone on Debian 12:
#   1. the ordinary build: every test, the libFuzzer runs included;
#   2. the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer;
#   3. a 64-bit ARM cross build, its core tests under qemu-user, and its files
#      compared byte for byte with those of the first build;
#   4. the same for 64-bit Windows, cross-built with mingw-w64, under wine;
#   5. the Debian package, installed on this machine and run, then removed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh
jobs="$(nproc)"

stage() { printf '\n=== %s\n' "$*"; }

stage "ordinary build"
cmake --preset default
cmake --build --preset default
ctest --preset default -j "$jobs"

stage "AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset asan-ubsan
cmake --build --preset asan-ubsan
# The libFuzzer runs build their own sanitized programs; once is enough.
ctest --preset asan-ubsan -j "$jobs" -E '^libfuzzer_'

stage "64-bit ARM, under qemu-user"
cmake --preset aarch64
cmake --build --preset aarch64
ctest --preset aarch64 -j "$jobs"

stage "64-bit Windows, cross-built with mingw-w64, under wine"
cmake --preset mingw
cmake --build --preset mingw
ctest --preset mingw -j "$jobs"

stage "Debian package, installed and run"
scripts/check-package.sh build/default
