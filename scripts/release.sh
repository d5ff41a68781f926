#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the downloads of this clone's last commit, in dist/:
#   dds-tables_VERSION_amd64.deb       the Debian package: both programs
#   dds-calculator-VERSION-win64.zip   the two Windows programs
#   dds-calculator.html                the one-file page
#   SHA256SUMS                         their checksums (sha256sum -c SHA256SUMS)
# Every time stamp in them is the last commit's (SOURCE_DATE_EPOCH), and
# nothing in them depends on the folder, the user, the umask, the time zone
# or the time of the build: any clone of the same commit gives the same bytes
# (scripts/check-reproducible.sh proves it). Each is built afresh, without
# tests: run scripts/test.sh first.
# Usage: scripts/release.sh [deb] [zip] [page]    all three without a name
set -euo pipefail
cd "$(dirname "$0")/.."
umask 022
export TZ=UTC LC_ALL=C

kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(deb zip page)
for kind in "${kinds[@]}"; do
  case "$kind" in
    deb | zip | page) ;;
    *)
      echo "release.sh: no download '$kind'; the downloads are: deb zip page" >&2
      exit 2
      ;;
  esac
done
if [ -n "$(git status --porcelain)" ]; then
  echo "release.sh: this clone has changes that are not committed:" >&2
  git status --short >&2
  echo "The downloads are made of the last commit alone: commit or stash them first." >&2
  exit 1
fi
SOURCE_DATE_EPOCH="$(git log -1 --format=%ct)"
export SOURCE_DATE_EPOCH

# Configures one preset in a build folder of its own, made anew.
fresh_build() {
  local preset="$1"
  shift
  rm -rf "build/$preset"
  cmake --preset "$preset" "$@" >/dev/null
  cmake --build --preset "$preset"
}

rm -rf dist
mkdir dist
for kind in "${kinds[@]}"; do
  printf '\n=== %s\n' "$kind"
  case "$kind" in
    deb)
      mapfile -t flags < <(scripts/debian-flags.sh)
      fresh_build dist-deb "${flags[@]}"
      (cd build/dist-deb && cpack -G DEB >/dev/null)
      cp build/dist-deb/dds-tables_*.deb dist/
      ;;
    zip)
      fresh_build dist-win64
      cmake --build --preset dist-win64 --target windows_zip
      cp build/dist-win64/dds-calculator-*-win64.zip dist/
      ;;
    page)
      fresh_build dist-page
      cp build/dist-page/web/dds-calculator.html dist/
      ;;
  esac
done
(cd dist && sha256sum -- * >SHA256SUMS)
printf '\n'
ls -l dist
