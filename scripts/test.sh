#!/usr/bin/env bash
# Set-up and the whole test suite, from a clean clone on Debian 12.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh
cmake --preset default
cmake --build --preset default
ctest --preset default -j "$(nproc)"
