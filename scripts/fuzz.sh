#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# libFuzzer with an oracle, on the project's fuzz targets.
#   fuzz.sh build              configure and build the fuzz preset (clang)
#   fuzz.sh run NAME RUNS      run NAME's fuzzer for RUNS inputs from its corpus
# New inputs go to a scratch directory; the committed corpus is only read.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
case "${1:-}" in
  build)
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz --target number_from_text_fuzzer generate_tables_fuzzer
    ;;
  run)
    name="$2"
    runs="$3"
    scratch="$(mktemp -d)"
    trap 'rm -rf "$scratch"' EXIT
    "build/fuzz/tests/fuzz/${name}_fuzzer" -runs="$runs" -max_len=4096 -print_final_stats=1 \
      -artifact_prefix="$scratch/" "$scratch" "tests/fuzz/corpus/$name"
    ;;
  *)
    echo "usage: fuzz.sh build | run NAME RUNS" >&2
    exit 2
    ;;
esac
