#!/usr/bin/env bash
# requires: tizmo_32_saver kvsave hexsav reelix kvpack rlx
# Every program answers --help on stdout with exit 0, naming its switches, and each saver
# says where its settings live. No display is needed for it.
source "$(dirname "$0")/../lib.sh"
unset DISPLAY
for program in tizmo_32 kvsave hexsav reelix kvpack rlx; do
    out="$E2E_TMP/$program.help"
    "$(e2e_bin "$program")" --help >"$out" 2>"$E2E_TMP/$program.err" || e2e_fail "$program --help exited $?"
    grep -qi "usage\|$program " "$out" || e2e_fail "$program --help names no switches"
done
for saver in tizmo_32 kvsave hexsav reelix; do
    grep -q "Settings\|\.ini" "$E2E_TMP/$saver.help" || e2e_fail "$saver --help does not say where its settings live"
done
e2e_pass
