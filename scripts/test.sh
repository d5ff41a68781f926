#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Set-up and the whole test suite, from a clean clone on Debian 12:
#   1. the ordinary build: every test, the libFuzzer runs included;
#   2. the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer;
#   3. Release builds (-O3) with g++ and with clang of the core, its tests and
#      dds-tables, warnings as errors;
#   4. everything built with Debian's own flags (dpkg-buildflags: fortify,
#      stack protector, relro, bind-now), as the package is;
#   5. a 64-bit ARM cross build, its core tests under qemu-user, and its files
#      compared byte for byte with those of the first build;
#   6. the same for 64-bit Windows, cross-built with mingw-w64, under wine,
#      the Win32 window driven under wine, and the Windows zip built and checked;
#   7. WebAssembly (emscripten): the core's tests under Node, dds-tables
#      compared byte for byte with the first build's, and the one-file page
#      driven in Debian's chromium;
#   8. the Debian package of build 4, checked by lintian, installed on this
#      machine and run, then removed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh
jobs="$(nproc)"

stage() { printf '\n=== %s\n' "$*"; }

# Configures, builds and tests one preset; extra arguments go to the configure.
suite() {
  local preset="$1"
  shift
  local exclude="$1"
  shift
  cmake --preset "$preset" "$@"
  cmake --build --preset "$preset"
  ctest --preset "$preset" -j "$jobs" ${exclude:+-E "$exclude"}
}

stage "ordinary build"
suite default ""

# The libFuzzer runs build their own sanitized programs; once is enough.
stage "AddressSanitizer and UndefinedBehaviorSanitizer"
suite asan-ubsan '^libfuzzer_'

stage "Release, g++ -O3"
suite release '^libfuzzer_'

stage "Release, clang"
suite clang-release '^libfuzzer_'

stage "Debian's build flags"
mapfile -t debian_flags < <(scripts/debian-flags.sh)
suite debian '^libfuzzer_' "${debian_flags[@]}"

stage "64-bit ARM, under qemu-user"
suite aarch64 ""

stage "64-bit Windows, cross-built with mingw-w64, under wine"
suite mingw ""
scripts/check-windows-zip.sh build/mingw

stage "WebAssembly: the core's tests under Node, dds-tables, and the page in chromium"
npm ci --prefix web --no-audit --no-fund
suite wasm ""

stage "Debian package, installed and run"
scripts/check-package.sh build/debian
