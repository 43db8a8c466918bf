#!/usr/bin/env bash
# requires: reelix
# /c shows "Reelix configuration": Cancel writes nothing, OK writes the six settings (on a
# fresh installation Bouncing=1 and everything else off or empty).
source "$(dirname "$0")/../lib.sh"
e2e_xvfb 800x600
ini=$(e2e_config reelix/Reelix.ini)
player=$(e2e_bin reelix)

e2e_start cancel "$player" /c
win=$(e2e_wait_window "^Reelix configuration$")
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
xdotool key --window "$win" Escape 2>/dev/null || true  # the window may be gone before the key is released
e2e_wait_exit cancel 5 || e2e_fail "Escape did not close the dialog"
[ ! -e "$ini" ] || e2e_fail "Cancel wrote the settings: $(cat "$ini")"

e2e_start ok "$player" /c
win=$(e2e_wait_window "^Reelix configuration$")
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
xdotool key --window "$win" Return 2>/dev/null || true  # the window may be gone before the key is released
e2e_wait_exit ok 5 || e2e_fail "Return did not press OK"
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
[ -f "$ini" ] || e2e_fail "OK wrote nothing"
for line in Bouncing=1 Fast=0 AutoReverse=0 Name= Left= Right=; do
    grep -qx "$line" "$ini" || e2e_fail "missing $line in: $(cat "$ini")"
done
e2e_pass
