#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Proves the downloads reproducible: scripts/release.sh runs twice, in two
# fresh clones of this clone's last commit in two other folders (of other
# depths), one after the other, and the two dist/ folders must be byte for
# byte the same. On a difference both clones are kept for a look.
# Usage: check-reproducible.sh [deb] [zip] [page]    all three without a name
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
commit="$(git -C "$top" rev-parse HEAD)"
[ -z "$(git -C "$top" status --porcelain)" ] ||
  echo "note: this checks the last commit, $commit; what is not committed is not in it"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
one="$work/one/dds-tables"
two="$work/the-second/clone/dds-tables"
for clone in "$one" "$two"; do
  git clone --quiet "$top" "$clone"
  git -C "$clone" checkout --quiet --detach "$commit"
  "$clone/scripts/release.sh" "$@"
done

if diff -r "$one/dist" "$two/dist"; then
  files=("$one"/dist/*)
  echo "${#files[@]} files byte for byte the same in both clones:"
  cat "$one/dist/SHA256SUMS"
else
  trap - EXIT
  echo "FAIL: the two clones' downloads differ; both are kept in $work"
  exit 1
fi
