#!/usr/bin/env bash
# requires: kvsave
# /c shows dialog 2003. Annuler leaves kvss.ini alone; OK writes the speed even unchanged
# (an out-of-range 250 is shown, and so written, as 100). The scroll codes themselves are
# covered by the unit tests.
source "$(dirname "$0")/../lib.sh"
e2e_xvfb 800x600
ini=$(e2e_config kvsave/kvss.ini)
mkdir -p "$(dirname "$ini")"
printf '[settings]\nspeed=250\n' >"$ini"
player=$(e2e_bin kvsave)

open_dialog() {
    e2e_start "$1" "$player" /c
    win=$(e2e_wait_window "^Configuration$")
    xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
    eval "$(xdotool getwindowgeometry --shell "$win")"
}
press() { xdotool key --window "$win" "$1" 2>/dev/null || true; } # the window may go before the key is up

open_dialog cancel
press Escape
e2e_wait_exit cancel 5 || e2e_fail "Escape did not close the dialog"
grep -qx 'speed=250' "$ini" || e2e_fail "Annuler changed the file: $(cat "$ini")"

open_dialog ok
press Return
e2e_wait_exit ok 5 || e2e_fail "Return did not press OK"
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
grep -qx 'speed=100' "$ini" || e2e_fail "OK did not write the speed: $(cat "$ini")"

e2e_pass
