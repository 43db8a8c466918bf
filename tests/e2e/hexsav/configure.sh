#!/usr/bin/env bash
# requires: hexsav
# /c opens the options dialog; Cancel writes nothing, OK writes the eleven values.
source "$(dirname "$0")/../lib.sh"
e2e_xvfb 1024x768
ini=$(e2e_config Tremwell/Zindor.ini)
saver=$(e2e_bin hexsav)

e2e_start cancel "$saver" /c
win=$(e2e_wait_window "Options for Zindor. Version 1.1")
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
xdotool key --window "$win" Escape 2>/dev/null || true  # the window may be gone before the key is released
e2e_wait_exit cancel 5 || e2e_fail "Escape did not close the dialog"
[ ! -e "$ini" ] || e2e_fail "Cancel wrote the settings: $(cat "$ini")"

e2e_start ok "$saver" /c:1234
win=$(e2e_wait_window "Options for Zindor. Version 1.1")
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
xdotool key --window "$win" Return 2>/dev/null || true  # the window may be gone before the key is released
e2e_wait_exit ok 5 || e2e_fail "Return did not press OK"
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
[ -f "$ini" ] || e2e_fail "OK wrote no settings"
for kv in "Back Color=10" "Front Color=11" "Surface Style=0" "Texture Quality=0" "Texture Type=0" \
          "Shadow=1" "Ground=0" "Speed=8" "Size=10" "Model=1" "Bitmap File="; do
    grep -qx "$kv" "$ini" || e2e_fail "missing \"$kv\" in: $(cat "$ini")"
done
[ "$(grep -c '=' "$ini")" = 11 ] || e2e_fail "not eleven values: $(cat "$ini")"
e2e_pass
