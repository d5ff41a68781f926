#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Prints the CMake arguments that give a build Debian's own compiler and
# linker flags (dpkg-buildflags, with every hardening feature: fortify, stack
# protector, relro and bind-now, PIE), as Debian's packaging would pass them.
# Usage: mapfile -t flags < <(scripts/debian-flags.sh); cmake --preset debian "${flags[@]}"
set -euo pipefail
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
printf '%s\n' "-DCMAKE_CXX_FLAGS=$CPPFLAGS $CXXFLAGS" "-DCMAKE_EXE_LINKER_FLAGS=$LDFLAGS"
