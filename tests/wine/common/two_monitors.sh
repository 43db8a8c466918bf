#!/usr/bin/env bash
# requires: hexsav
# Two monitors side by side (Xinerama, which Wine reads when told not to use RandR): each
# saver covers both, with a view of its own on each head, and a key ends it. (Wine 8 shows
# nothing that OpenGL draws in a child window, so of hexsav only its window is checked here;
# tests/e2e/hexsav/two_heads.sh sees its views.)
source "$(dirname "$0")/../lib.sh"
e2e_need convert
e2e_need xdotool
e2e_two_heads 640x480
wine_prefix
wine_host_shotstat
wine_reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /t REG_SZ /d N /f >/dev/null
# Wine takes the monitors once, when the prefix's server and desktop start: start them again.
"$(dirname "$WINE")/wineserver" -k 2>/dev/null || true
"$(dirname "$WINE")/wineserver" -w
ini="$(wine_appdata "$WINEPREFIX")/tizmo_32/tizmoscr.ini"
mkdir -p "$(dirname "$ini")"
printf '[Settings]\r\nDelay=1\r\nName=0\r\n' >"$ini"

# heads SHOT: the pixels drawn on the left and on the right head.
heads() {
    convert "$1" -crop 640x480+0+0 +repage "$E2E_TMP/left.png"
    convert "$1" -crop 640x480+640+0 +repage "$E2E_TMP/right.png"
    echo "$(e2e_shotstat count "$E2E_TMP/left.png") $(e2e_shotstat count "$E2E_TMP/right.png")"
}
# both_drawn NAME MINIMUM: a screenshot shows more than MINIMUM pixels on each head.
both_drawn() {
    read -r left right < <(heads "$(e2e_shot "$1")")
    [ "$left" -gt "$2" ] && [ "$right" -gt "$2" ]
}
# try NAME PROGRAM TITLE [MINIMUM [move]]: PROGRAM /s covers both heads and draws more than
# MINIMUM pixels on each, and a key ends it, or with "move" the pointer moving over the right
# head's view (the views pass the pointer to the saver's window).
try() {
    local name="$1" program="$2" title="$3" minimum="${4:-}" end="${5:-key}" win
    e2e_start "$name" wine_run "$program" /s
    win=$(e2e_wait_window "$title" 30)
    xdotool getwindowgeometry "$win" | grep -q 'Geometry: 1280x480' ||
        e2e_fail "the window of $program does not cover both heads: $(xdotool getwindowgeometry "$win")"
    [ -z "$minimum" ] || e2e_until 20 both_drawn "$name" "$minimum" ||
        e2e_fail "$program does not draw on both heads (left, right: $(heads "$E2E_TMP/$name.png"))"
    if [ "$end" = move ]; then
        xdotool mousemove_relative 40 30
        e2e_wait_exit "$name" 10 || e2e_fail "a pointer move on the right head did not end $program"
    else
        xdotool key --window "$win" a
        e2e_wait_exit "$name" 10 || e2e_fail "a key did not end $program"
    fi
}
try tizmo tizmo_32.scr ScreenSaver.TZMSAV32 200000
xdotool mousemove 900 240
try sample kvsave-sample.scr "Screen Saver" 250000 move
try hexsav hexsav.scr Zindor
try reelix reelix.scr Reelix
e2e_pass
