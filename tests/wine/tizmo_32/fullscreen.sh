#!/usr/bin/env bash
# tizmo_32.scr /s: the yellow waiting text on black, a stereogram after Delay seconds;
# SC_SCREENSAVE changes nothing, a key ends it.
source "$(dirname "$0")/../lib.sh"
wine_shared
ini="$(wine_settings tizmo_32/tizmoscr.ini)"
mkdir -p "$(dirname "$ini")"
printf '[Settings]\r\nDelay=3\r\nZmax=63\r\nZmin=0\r\nName=1\r\n' >"$ini"

wine_start saver "$(e2e_bin tizmo_32.scr)" /s
wine_wait_window "ScreenSaver.TZMSAV32" >/dev/null
start=$(date +%s%N)
waiting_text() {
    shot=$(e2e_shot wait)
    [ "$(e2e_shotstat count "$shot" --rect 0,0,400,40 --colour FFFF00/80)" -gt 100 ]
}
e2e_until 5 waiting_text || e2e_fail "no yellow waiting text"
[ "$(e2e_shotstat count "$shot" --rect 0,60,1024,708)" -eq 0 ] || e2e_fail "more than the waiting text on the screen"

# No second saver over this one.
wine_probe screensave "ScreenSaver.TZMSAV32" || e2e_fail "SC_SCREENSAVE could not be sent"
e2e_running saver || e2e_fail "SC_SCREENSAVE ended the saver"

picture() {
    local s; s=$(e2e_shot picture)
    [ "$(e2e_shotstat count "$s")" -gt 300000 ] && [ "$(e2e_shotstat colours "$s")" -gt 16 ]
}
e2e_until 20 picture || e2e_fail "no stereogram within 20 s"
waited=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$waited" -ge 2000 ] || e2e_fail "the stereogram came after ${waited} ms, before Delay (3 s)"
e2e_log "the stereogram after ${waited} ms"
e2e_running saver || e2e_fail "the saver ended on its own"

xdotool key a
wine_wait_gone saver
e2e_pass
