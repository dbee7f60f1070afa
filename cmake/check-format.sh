#!/bin/sh
# Fails when a C++ file git tracks differs from what clang-format makes of it.
# Exits 77 (skipped) where clang-format or git is missing.
# Usage: check-format.sh SOURCE_DIR [CLANG_FORMAT]
cd "$1" || exit 1
format=${2:-clang-format}
command -v "$format" >/dev/null 2>&1 || { echo "clang-format not installed: formatting not checked"; exit 77; }
git rev-parse --git-dir >/dev/null 2>&1 || { echo "not a git checkout: formatting not checked"; exit 77; }
git ls-files -z -- '*.h' '*.cpp' | xargs -0 "$format" --dry-run --Werror
