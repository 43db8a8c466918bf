#!/usr/bin/env bash
# "/c" opens the settings dialog; OK writes the four keys, Cancel nothing.
# requires: tizmo_32_saver
source "$(dirname "$0")/../lib.sh"
e2e_need xdotool
e2e_xvfb 1024x768
ini="$(e2e_config tizmo_32/tizmoscr.ini)"

e2e_start cancel "$(e2e_bin tizmo_32)" -c
win=$(e2e_wait_window "TIZMO Screen Saver" 10)
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
xdotool key --window "$win" Escape
e2e_wait_exit cancel 5 || e2e_fail "the dialog stayed open after Escape"
[ ! -e "$ini" ] || e2e_fail "Cancel wrote $ini"

e2e_start ok "$(e2e_bin tizmo_32)" /c
win=$(e2e_wait_window "TIZMO Screen Saver" 10)
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 0.3
xdotool key --window "$win" Return
e2e_wait_exit ok 5 || e2e_fail "the dialog stayed open after Return"
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit code $E2E_STATUS"
[ -f "$ini" ] || e2e_fail "OK wrote no settings file"
for kv in Delay=10 Zmax=63 Zmin=0 Name=1; do
    grep -qx "$kv" "$ini" || e2e_fail "no $kv in $(cat "$ini")"
done
e2e_pass
