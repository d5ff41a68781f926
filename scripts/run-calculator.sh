#!/usr/bin/env bash
# Set-up, build, and the calculator, run in the directory it was called from
# (that is where it writes iftable.inc and decades.inc).
set -euo pipefail
here="$(pwd)"
top="$(cd "$(dirname "$0")/.." && pwd)"

"$top/scripts/setup-debian.sh"
(cd "$top" && cmake --preset default >/dev/null && cmake --build --preset default)
cd "$here"
exec "$top/build/default/dds-calculator"
