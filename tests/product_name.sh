#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The product has one name wherever a person meets it: the window's title,
# the README's heading, the page's title and heading, the desktop entry, the
# AppStream name and the Debian package's description. The command keeps its
# own name, dds-tables. Usage: product_name.sh SOURCE_DIR
set -euo pipefail
cd "$1"
name="$(sed -n 's/.*Form(tr("\([^"]*\)").*/\1/p' src/window/DDS.cpp)"
[ -n "$name" ] || { echo "no window title found in src/window/DDS.cpp"; exit 1; }
failed=0
expect() {  # what, the text found
  if [ "$2" != "$name" ]; then
    echo "$1 names the product \"$2\", the window \"$name\""
    failed=1
  fi
}
expect "README.md's heading" "$(sed -n '1s/^# //p' README.md)"
expect "the page's title" "$(sed -n 's|.*<title>\([^<:]*\).*|\1|p' web/page.html)"
expect "the page's heading" "$(sed -n 's|.*<h1>\([^<]*\)</h1>.*|\1|p' web/page.html)"
expect "the desktop entry" "$(sed -n 's/^Name=//p' data/net.vorbek.DdsCalculator.desktop)"
expect "the AppStream file" "$(sed -n 's|.*<name>\([^<]*\)</name>.*|\1|p' data/net.vorbek.DdsCalculator.metainfo.xml)"
summary="$(sed -n 's/^set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "\([^":]*\).*/\1/p' cmake/packaging.cmake)"
expect "the package's summary" "$summary"
description="$(sed -n '/^set(CPACK_PACKAGE_DESCRIPTION$/{n;s/^ *"\([^:]*\):.*/\1/p}' cmake/packaging.cmake)"
expect "the package's description" "$description"
[ "$failed" = 0 ] && echo "\"$name\" everywhere"
exit "$failed"
