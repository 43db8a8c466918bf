#!/usr/bin/env bash
# tizmo_32.scr /c: the dialog writes its four keys to %APPDATA%\tizmo_32\tizmoscr.ini on OK,
# and nothing on Cancel. A file an older copy left in the Windows folder is read while the
# new place has none, and never written.
source "$(dirname "$0")/../lib.sh"
wine_shared
ini="$(wine_settings tizmo_32/tizmoscr.ini)"
title="TIZMO Screen Saver"

# dialog NAME KEYS...: opens the dialog, types 7 over the Delay, then presses KEYS.
dialog() {
    local name="$1"; shift
    wine_start "$name" "$(e2e_bin tizmo_32.scr)" /c
    local id; id=$(wine_wait_window "$title")
    # The Delay field (46, 12 in dialog units: 6 x 12 pixels per 4 x 8 units).
    xdotool mousemove --window "$id" 96 27 click 1 key End BackSpace BackSpace BackSpace type 7
    e2e_until 5 bash -c "[ \"\$('$WINE' '$WINE_PROBE' text '$title' 102 | tr -d '\r')\" = 7 ]" ||
        e2e_fail "typing did not reach the Delay field"
    wine_keys "$title" "$@"
    wine_wait_gone "$name"
    [ "$E2E_STATUS" = 0 ] || e2e_fail "$name ended with status $E2E_STATUS"
}

old="$WINE_WINDOWS/tizmoscr.ini"
printf '[Settings]\r\nDelay=4\r\nZmax=50\r\nZmin=9\r\nName=0\r\n' >"$old"
cp "$old" "$E2E_TMP/old.ini"
dialog cancel Escape
[ ! -e "$ini" ] || e2e_fail "Cancel wrote $ini"

dialog ok Return
cmp -s "$old" "$E2E_TMP/old.ini" || e2e_fail "the dialog wrote the old file in the Windows folder"
[ -f "$ini" ] || e2e_fail "OK wrote no $ini"
keys=$(tr -d '\r' <"$ini" | grep -v '^\[' | sort | tr '\n' ' ')
[ "$keys" = "Delay=7 Name=0 Zmax=50 Zmin=9 " ] || e2e_fail "OK wrote: $keys"
grep -q '^\[Settings\]' "$ini" || e2e_fail "no [Settings] section"

sed -i 's/Delay=7/Delay=12/' "$ini" && cp "$ini" "$E2E_TMP/before.ini"
dialog cancel_again Escape
cmp -s "$ini" "$E2E_TMP/before.ini" || e2e_fail "Cancel changed $ini"
e2e_pass
