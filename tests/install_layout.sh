#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs a build into a scratch prefix and checks that every file lands in
# its usual place. Usage: install_layout.sh BUILD_DIR WITH_GUI(0|1)
set -euo pipefail
build="$1"
gui="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

expected=(bin/dds-tables share/man/man1/dds-tables.1.gz share/doc/dds-tables/copyright
  share/doc/dds-tables/changelog.gz)
if [ "$gui" = 1 ]; then
  id=net.vorbek.DdsCalculator
  expected+=(bin/dds-calculator share/man/man1/dds-calculator.1.gz "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml"
    "share/icons/hicolor/scalable/apps/$id.svg" "share/icons/hicolor/48x48/apps/$id.png"
    "share/icons/hicolor/128x128/apps/$id.png")
fi
missing=0
for file in "${expected[@]}"; do
  [ -e "$prefix/$file" ] || { echo "missing: $file"; missing=1; }
done
[ -x "$prefix/bin/dds-tables" ] || { echo "bin/dds-tables is not executable"; missing=1; }
"$prefix/bin/dds-tables" --version | grep -q '^dds-tables ' || { echo "installed dds-tables does not run"; missing=1; }
[ "$missing" = 0 ] && echo "installed ${#expected[@]} files where they belong"
exit "$missing"
