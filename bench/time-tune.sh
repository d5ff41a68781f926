#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times dds-tables --tune over a list of 100 000 frequencies on standard
# input, a whole process from start to exit: the median and the quickest of
# RUNS runs, in text and in JSON, output to /dev/null. The list is every
# 10 Hz step's worth of HF, picked by a fixed rule, so every run reads the
# same bytes; the clock is a calibrated one, whose value has all 53 bits.
# Usage: bench/time-tune.sh [BUILD_DIR] [RUNS] [CLOCK]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:-$top/build/default}")"
runs="${2:-21}"
clock="${3:-180.001093220}"
cmake --build "$build" --target dds-tables >/dev/null

list="$(mktemp)"
trap 'rm -f "$list"' EXIT
awk 'BEGIN { for (i = 0; i < 100000; ++i) printf "%.5f\n", (1800000 + (i * 2654435761) % 28200000) / 1e6 }' >"$list"
for format in text json; do
  for ((i = 0; i < runs; ++i)); do
    start=$(date +%s%N)
    "$build/dds-tables" --tune -c "$clock" --format "$format" - <"$list" >/dev/null
    echo $(($(date +%s%N) - start))
  done | sort -n | awk -v format="$format" '{ t[NR] = $1 }
    END { printf "%s: median %.1f ms, quickest %.1f ms, of %d runs\n", format,
          t[int((NR + 1) / 2)] / 1e6, t[1] / 1e6, NR }'
done
