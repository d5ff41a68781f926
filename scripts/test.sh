#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The whole test suite, from a clean clone on Debian 12, in stages:
#   setup          install the Debian packages that the suite needs (apt-get)
#   default        the ordinary build and every test but the libFuzzer runs
#   asan-ubsan     the same built with AddressSanitizer and UBSan
#   release        Release (-O3) with g++ of the core, its tests and dds-tables
#   clang-release  the same with clang
#   debian         everything built with Debian's own flags (dpkg-buildflags:
#                  fortify, stack protector, relro, bind-now), as the package is
#   fuzz           the libFuzzer runs of every fuzz target, each against its oracle
#   aarch64        64-bit ARM, cross-built: its tests under qemu-user and its
#                  files compared byte for byte with the native dds-tables's
#   mingw          the same for 64-bit Windows, under wine; the Win32 window
#                  driven under wine, and the Windows zip built and checked
#   wasm           WebAssembly: the core's tests under Node, dds-tables compared
#                  with the native one, and the one-file page driven in chromium
#   dist           the downloads made twice, in two fresh clones in other
#                  folders, and compared byte for byte (scripts/release.sh)
#   package        the Debian package checked by lintian, installed on this
#                  machine, run and removed again (needs root or sudo)
# Usage: scripts/test.sh [STAGE...]   the named stages, in that order; all without one.
# A stage builds what it needs and has not got (the cross stages the native
# dds-tables, package the debian build), so each runs alone on a fresh clone.
set -euo pipefail
cd "$(dirname "$0")/.."

all_stages=(setup default asan-ubsan release clang-release debian fuzz aarch64 mingw wasm dist
  package)
jobs="$(nproc)"

# Configures, builds and tests one preset; extra arguments go to the configure.
suite() {
  local preset="$1"
  shift
  cmake --preset "$preset" "$@"
  cmake --build --preset "$preset"
  ctest --preset "$preset" -j "$jobs"
}

# The cross builds compare their files with the native dds-tables'.
native_dds_tables() {
  cmake --preset default >/dev/null
  cmake --build --preset default --target dds-tables
}

debian_build() {
  local flags
  mapfile -t flags < <(scripts/debian-flags.sh)
  cmake --preset debian "${flags[@]}"
  cmake --build --preset debian
}

run_stage() {
  case "$1" in
    setup) scripts/setup-debian.sh ;;
    default | asan-ubsan | release | clang-release | fuzz) suite "$1" ;;
    debian)
      debian_build
      ctest --preset debian -j "$jobs"
      ;;
    aarch64)
      native_dds_tables
      suite aarch64
      ;;
    mingw)
      native_dds_tables
      local retries=build/mingw/wine-retries.log
      rm -f "$retries"
      suite mingw
      if [ -s "$retries" ]; then
        echo "wine failed $(wc -l <"$retries") launches, which were run again:"
        cat "$retries"
      fi
      scripts/check-windows-zip.sh build/mingw
      ;;
    wasm)
      native_dds_tables
      npm ci --prefix web --no-audit --no-fund
      suite wasm
      ;;
    dist) scripts/check-reproducible.sh ;;
    package)
      debian_build
      scripts/check-package.sh build/debian
      ;;
  esac
}

stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=("${all_stages[@]}")
# Every name first, so that a typo fails before the building.
for stage in "${stages[@]}"; do
  if [[ " ${all_stages[*]} " != *" $stage "* ]]; then
    echo "test.sh: no stage '$stage'; the stages are: ${all_stages[*]}" >&2
    exit 2
  fi
done
for stage in "${stages[@]}"; do
  printf '\n=== %s (%s)\n' "$stage" "$(date +%T)"
  run_stage "$stage"
done
