#!/usr/bin/env bash
# requires: windows_package
# The zip holds exactly the savers and tools its README.txt lists, the README itself (with
# Windows line ends) and the licence when the project has one; each saver is a 64-bit
# program for the GUI, each tool one for the console.
source "$(dirname "$0")/../lib.sh"
e2e_need unzip
zip=$(ls "$E2E_BUILD_DIR"/classic-savers-*-windows.zip 2>/dev/null | head -n1)
[ -n "$zip" ] || e2e_fail "no zip in $E2E_BUILD_DIR"
unzip -q "$zip" -d "$E2E_TMP/zip"

listed=$(tr -d '\r' <"$E2E_TMP/zip/README.txt" | sed -n 's/^  \([a-z0-9_-]*\.\(scr\|exe\)\)  .*/\1/p' | sort)
[ "$(echo "$listed" | grep -c '\.scr$')" = 5 ] || e2e_fail "the README lists: $listed"
want=$(printf '%s\nREADME.txt\n' "$listed")
for licence in LICENSE LICENSE.txt COPYING; do
    [ -f "$E2E_SOURCE_DIR/$licence" ] && { want=$(printf '%s\nLICENSE.txt\n' "$want"); break; }
done
have=$(cd "$E2E_TMP/zip" && ls -1)
[ "$(echo "$have" | sort)" = "$(echo "$want" | sort)" ] \
    || e2e_fail "the zip holds $(echo $have), the README promises $(echo $want)"
grep -q $'\r$' "$E2E_TMP/zip/README.txt" || e2e_fail "README.txt has Unix line ends"
for program in $listed; do
    case "$program" in *.scr) kind=GUI ;; *) kind=console ;; esac
    file "$E2E_TMP/zip/$program" | grep -q "PE32+ executable ($kind) x86-64" || e2e_fail "$program: $(file -b "$E2E_TMP/zip/$program")"
done
e2e_pass
