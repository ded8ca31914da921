#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format (with .clang-format at
# the root) makes of it, and names the files; `clang-format -i FILES` fixes them.
set -euo pipefail
cd "$(dirname "$0")/.."
report=$(git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror 2>&1) && exit 0
files=$(printf '%s\n' "$report" | grep -o '^[^:]*:[0-9]*:[0-9]*: error' | cut -d: -f1 | sort -u || true)
if [ -n "$files" ]; then
  printf 'not clang-formatted: %s\n' $files >&2
else
  printf '%s\n' "$report" >&2
fi
exit 1
