#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package of a build, checks it with lintian (no error, no
# warning), installs it on this machine, runs the installed dds-tables
# (--version and one run, whose files must equal the build's own), and removes
# the package again. Needs root (or sudo).
# Usage: check-package.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

(cd "$build" && cpack -G DEB >/dev/null)
deb="$(ls "$build"/dds-tables_*_*.deb | head -n 1)"
echo "package: $deb"
# Debian's own checks: no error and no warning (information tags are shown).
lintian --fail-on error,warning --display-info "$deb"
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "$deb" >/dev/null
trap 'DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y dds-tables >/dev/null' EXIT

dpkg -s dds-tables | grep -E '^(Version|Depends):'
/usr/bin/dds-tables --version
work="$(mktemp -d)"
mkdir "$work/installed" "$work/built"
(cd "$work/installed" && /usr/bin/dds-tables --clock 180 --if 10.7)
(cd "$work/built" && "$build/dds-tables" --quiet --clock 180 --if 10.7)
cmp "$work/installed/iftable.inc" "$work/built/iftable.inc"
cmp "$work/installed/decades.inc" "$work/built/decades.inc"
test -x /usr/bin/dds-calculator
test -f /usr/share/applications/net.vorbek.DdsCalculator.desktop
rm -rf "$work"
echo "1 passed, 0 failed"
