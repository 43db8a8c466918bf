#!/usr/bin/env bash
# Full screen: the yellow waiting text first, then a stereogram; a key press ends it at once.
# requires: tizmo_32_saver shotstat
source "$(dirname "$0")/../lib.sh"
e2e_need xdotool
e2e_xvfb 800x600
ini="$(e2e_config tizmo_32/tizmoscr.ini)"
mkdir -p "$(dirname "$ini")"
printf '[Settings]\nDelay=3\nZmax=63\nZmin=0\nName=1\n' >"$ini"

e2e_start saver "$(e2e_bin tizmo_32)" /s
win=$(e2e_wait_window "ScreenSaver.TZMSAV32" 10)
read -r x y w h < <(xdotool getwindowgeometry "$win" | awk '/Position/{split($2,p,","); x=p[1]; y=p[2]} /Geometry/{split($2,g,"x"); print x, y, g[1], g[2]}')
[ "$w $h" = "800 600" ] || e2e_fail "window is ${w}x${h}, not the whole screen"

yellow() { [ "$(e2e_shotstat count "$(e2e_shot waiting)" --rect 0,0,400,40 --colour ffff00/60)" -gt 40 ]; }
e2e_until 3 yellow || e2e_fail "no yellow waiting text"

stereogram() { [ "$(e2e_shotstat colours "$(e2e_shot picture)" --rect 0,100,800,400)" -gt 50 ]; }
e2e_until 15 stereogram || e2e_fail "no stereogram after the delay"
# The caption, cyan, in the bottom-left corner.
[ "$(e2e_shotstat count "$(e2e_shot picture)" --rect 0,570,500,30 --colour 00ffff/40)" -gt 20 ] || e2e_fail "no caption"

e2e_running saver || e2e_fail "the saver ended by itself"
xdotool key a
e2e_wait_exit saver 1 || e2e_fail "still running a second after a key press"
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit code $E2E_STATUS"
e2e_pass
