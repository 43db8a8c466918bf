#!/usr/bin/env bash
# "/c" opens the settings dialog; OK writes the four keys (clamped and ordered), Cancel nothing.
# requires: tizmo_32_saver
source "$(dirname "$0")/../lib.sh"
e2e_need xdotool
e2e_xvfb 1024x768
ini="$(e2e_config tizmo_32/tizmoscr.ini)"

# Pixel position of a dialog-unit point inside the dialog.
at() { echo $((WX + $1 * 6 / 4)) $((WY + $2 * 13 / 8)); }
open_dialog() {
    e2e_start "$1" "$(e2e_bin tizmo_32)" "$2"
    local id; id=$(e2e_wait_window "TIZMO Screen Saver" 10)
    eval "$(xdotool getwindowgeometry --shell "$id")"
    WX=$X WY=$Y
    sleep 0.3
}
replace_text() { # du-x du-y text
    xdotool mousemove $(at "$1" "$2") click 1
    sleep 0.2
    xdotool key ctrl+a
    xdotool type --delay 20 "$3"
}

open_dialog cancel -c
replace_text 64 18 "99"
xdotool key Escape
e2e_wait_exit cancel 5 || e2e_fail "the dialog stayed open after Escape"
[ ! -e "$ini" ] || e2e_fail "Cancel wrote $ini"

open_dialog ok /c
xdotool key Return
e2e_wait_exit ok 5 || e2e_fail "the dialog stayed open after Return"
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit code $E2E_STATUS"
[ -f "$ini" ] || e2e_fail "OK wrote no settings file"
for kv in Delay=10 Zmax=63 Zmin=0 Name=1; do
    grep -qx "$kv" "$ini" || e2e_fail "no $kv in $(tr '\n' '|' <"$ini")"
done

# Zmin above Zmax is swapped, Zmax over 256 clamped first; the check box clears Name.
open_dialog edit /c
replace_text 64 18 "7"
replace_text 64 35 "300"
replace_text 64 53 "100"
xdotool mousemove $(at 8 70) click 1
sleep 0.2
xdotool key Return
e2e_wait_exit edit 5 || e2e_fail "the dialog stayed open after Return"
for kv in Delay=7 Zmax=256 Zmin=100 Name=0; do
    grep -qx "$kv" "$ini" || e2e_fail "no $kv in $(tr '\n' '|' <"$ini")"
done
e2e_pass
