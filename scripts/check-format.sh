#!/usr/bin/env bash
# Fails when a C++ source of the tree is not formatted as .clang-format says
# (`make format` formats them all).
set -euo pipefail
cd "$(dirname "$0")/.."
files=$(git ls-files -- 'engine/*' 'gameplay/*' 'screens/*' 'rewards/*' 'cabin/*' 'navigation/*' 'app/*' \
    'frontend/*' 'tests/*' 'bench/*' 'tools/*' 'fuzz/*' | grep -E '\.(h|cpp)$' || true)
if [ -z "$files" ]; then exit 0; fi
# shellcheck disable=SC2086
bad=$(clang-format --dry-run $files 2>&1 | grep -E ': warning: code should be clang-formatted' | cut -d: -f1 | sort -u || true)
if [ -n "$bad" ]; then
    echo "$bad" | sed 's/^/not formatted: /'
    echo "run 'make format' and commit the result"
    exit 1
fi
echo "every C++ source is formatted"
