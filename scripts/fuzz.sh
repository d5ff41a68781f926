#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# libFuzzer with an oracle, on the project's fuzz targets.
#   fuzz.sh build                   configure and build the fuzz preset (clang)
#   fuzz.sh run NAME RUNS [FUZZER]  run NAME's fuzzer (by default the fuzz
#                                   preset's) for RUNS inputs from its corpus
# `ctest --preset fuzz` runs each for a fixed number of inputs. New inputs go
# to a scratch directory; the committed corpus is only read.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
case "${1:-}" in
  build)
    cd "$top"
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz
    ;;
  run)
    name="$2"
    runs="$3"
    fuzzer="${4:-$top/build/fuzz/tests/fuzz/${name}_fuzzer}"
    scratch="$(mktemp -d)"
    trap 'rm -rf "$scratch"' EXIT
    "$fuzzer" -runs="$runs" -max_len=4096 -print_final_stats=1 \
      -artifact_prefix="$scratch/" "$scratch" "$top/tests/fuzz/corpus/$name"
    ;;
  *)
    echo "usage: fuzz.sh build | run NAME RUNS [FUZZER]" >&2
    exit 2
    ;;
esac
