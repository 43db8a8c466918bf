#!/usr/bin/env bash
# A saver's folders form layers: no folder includes, through any others, one that includes
# it back. Tests are left out (they may use the layers above their code).
#   tests/folder_cycles.sh SAVER_DIR...     exit 1 and name the folders of a cycle
set -euo pipefail
export LC_ALL=C
status=0
for dir in "$@"; do
    edges=$(cd "$dir" && for folder in */; do
        folder=${folder%/}
        find "$folder" -path '*/tests' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print |
            { xargs -r grep -ho '^#include "[A-Za-z_0-9]*/' || true; } | sed 's/^#include "//; s|/$||' |
            sort -u | while read -r to; do
                # only the saver's own folders, each also a node of its own
                [ -d "$to" ] && [ "$to" != "$folder" ] && echo "$to $folder"
                echo "$folder $folder"
            done
    done)
    if ! printf '%s\n' "$edges" | tsort >/dev/null 2>"${TMPDIR:-/tmp}/folder_cycles.$$"; then
        echo "$dir: folders that include each other:" >&2
        grep -v '^tsort: .*input contains a loop' "${TMPDIR:-/tmp}/folder_cycles.$$" | sed 's/^tsort: /  /' | sort -u >&2
        status=1
    fi
    rm -f "${TMPDIR:-/tmp}/folder_cycles.$$"
done
exit $status
