#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails, naming each file and line, if a C or C++ file of the tree is not as
# clang-format (with the tree's .clang-format) would leave it. Fix with
# clang-format -i on the files it names.
# Usage: check-format.sh [CLANG_FORMAT]    from the top of the tree
set -euo pipefail
clang_format="${1:-clang-format}"
mapfile -d '' files < <(git ls-files -z -- '*.c' '*.cpp' '*.h')
"$clang_format" --dry-run --Werror "${files[@]}"
echo "${#files[@]} files formatted"
