#!/usr/bin/env bash
# requires: kvsave
# /c shows dialog 2003; Annuler leaves kvss.ini alone, OK writes the speed even unchanged
# (an out-of-range 250 is shown, and so written, as 100).
source "$(dirname "$0")/../lib.sh"
e2e_xvfb 800x600
ini=$(e2e_config kvsave/kvss.ini)
mkdir -p "$(dirname "$ini")"
printf '[settings]\nspeed=250\n' >"$ini"
player=$(e2e_bin kvsave)

e2e_start cancel "$player" /c
win=$(e2e_wait_window "^Configuration$")
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
xdotool key --window "$win" Escape
e2e_wait_exit cancel 5 || e2e_fail "Escape did not close the dialog"
grep -qx 'speed=250' "$ini" || e2e_fail "Annuler changed the file: $(cat "$ini")"

e2e_start ok "$player" /c
win=$(e2e_wait_window "^Configuration$")
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
xdotool key --window "$win" Return
e2e_wait_exit ok 5 || e2e_fail "Return did not press OK"
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
grep -qx 'speed=100' "$ini" || e2e_fail "OK did not write the speed: $(cat "$ini")"
e2e_pass
