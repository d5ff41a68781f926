#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times whole dds-tables runs against bench/minimal_writer, a C program that
# writes the same bytes the same safe way (temporary files, flush, rename,
# flush of the folder) and does nothing else: what the program costs beyond
# the unavoidable work. Runs alternate, and the ratio is of the medians; in a
# tmpfs folder (where the flushes cost next to nothing, so the process start
# is most of it) and in a folder on disk.
# Usage: bench/time-runs.sh [BUILD_DIR] [RUNS]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:-$top/build/default}")"
runs="${2:-500}"
cmake --build "$build" --target dds-tables minimal_writer time_starts >/dev/null

reference="$(mktemp -d)"
places=("$(mktemp -d -p /dev/shm)" "$(mktemp -d -p "$top/build")")
trap 'rm -rf "$reference" "${places[@]}"' EXIT
(cd "$reference" && "$build/dds-tables" --quiet -c 50)
for place in "${places[@]}"; do
  echo "in $(df --output=fstype "$place" | tail -n 1): $place"
  "$build/bench/time_starts" exit "$runs" "$place" \
    -- "$build/dds-tables" --quiet -c 50 \
    -- "$build/bench/minimal_writer" "$reference/iftable.inc" "$reference/decades.inc"
  (cd "$place" && "$build/dds-tables" --quiet -c 50 && cmp iftable.inc "$reference/iftable.inc" &&
    cmp decades.inc "$reference/decades.inc")
done
