#!/usr/bin/env bash
# Times whole dds-tables runs against minimal_writer, which writes the same
# bytes the same safe way and does nothing else, and prints the ratio: what the
# program costs beyond the unavoidable file work.
# Usage: bench/time-runs.sh [BUILD_DIR] [RUNS]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build/default}"
runs="${2:-300}"
cmake --build "$build" --target dds-tables minimal_writer >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/reference" "$work/tool" "$work/minimal"
(cd "$work/reference" && "$build/dds-tables" --quiet)

# Wall-clock nanoseconds for `runs` runs of a command in directory $1.
time_runs() {
  local dir="$1"
  shift
  local start end
  cd "$dir"
  "$@"  # warm up the page cache and the dynamic loader
  start=$(date +%s%N)
  for _ in $(seq "$runs"); do "$@"; done
  end=$(date +%s%N)
  cd - >/dev/null
  echo $((end - start))
}

tool=$(time_runs "$work/tool" "$build/dds-tables" --quiet)
minimal=$(time_runs "$work/minimal" "$build/bench/minimal_writer" \
  "$work/reference/iftable.inc" "$work/reference/decades.inc")
cmp "$work/tool/iftable.inc" "$work/minimal/iftable.inc"
cmp "$work/tool/decades.inc" "$work/minimal/decades.inc"
awk -v t="$tool" -v m="$minimal" -v n="$runs" 'BEGIN {
  printf "dds-tables:     %8.1f us a run\n", t / n / 1000
  printf "minimal_writer: %8.1f us a run\n", m / n / 1000
  printf "ratio:          %8.2f\n", t / m
}'
