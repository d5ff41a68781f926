#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian 12 packages that building, running and testing need,
# asking apt only when something is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config clang-format
  libgtest-dev libgmock-dev googletest libcli11-dev nlohmann-json3-dev libboost-dev libgmp-dev
  libbenchmark-dev python3
  clang libclang-rt-14-dev
  g++-aarch64-linux-gnu qemu-user g++-mingw-w64-x86-64 wine wine64 fonts-wine
  qt6-base-dev fonts-dejavu-core fonts-dejavu-extra fonts-liberation2
  gputils gpsim strace
  xvfb xdotool x11-utils openbox
  desktop-file-utils appstream lintian
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
