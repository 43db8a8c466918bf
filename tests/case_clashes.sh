#!/usr/bin/env bash
# Tracked paths must differ beyond letter case: a checkout on a file system that ignores
# case (macOS, Windows) would otherwise keep only one of the two.
#   tests/case_clashes.sh [TREE]      exit 1 and name them when two clash; 77 outside git
set -euo pipefail
export LC_ALL=C
cd "${1:-$(dirname "$0")/..}"
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "not a git checkout" >&2; exit 77; }
# Every tracked file and every folder above it.
paths=$(git ls-files -z | tr '\0' '\n' |
    awk -F/ '{ p = $1; print p; for (i = 2; i <= NF; i++) { p = p "/" $i; print p } }' | sort -u)
clashes=$(printf '%s\n' "$paths" | sort -f | uniq -di)
if [ -n "$clashes" ]; then
    echo "paths that differ only by case:" >&2
    printf '%s\n' "$paths" | grep -iFxf <(printf '%s\n' "$clashes") >&2
    exit 1
fi
