#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Set-up, a Release build of the calculator alone (no tests, no fuzzers), and
# the calculator, run in the directory it was called from (that is where it
# writes iftable.inc and decades.inc).
set -euo pipefail
here="$(pwd)"
top="$(cd "$(dirname "$0")/.." && pwd)"

"$top/scripts/setup-debian.sh" calculator
(cd "$top" && cmake --preset app >/dev/null && cmake --build --preset app)
cd "$here"
exec "$top/build/app/dds-calculator"
