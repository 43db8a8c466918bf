#!/usr/bin/env bash
# tizmo_32.scr /s ends on each mouse button, and on a move of one pixel; the pointer
# staying where it was does not end it.
source "$(dirname "$0")/../lib.sh"
wine_shared
xdotool mousemove 300 200
for button in 1 2 3; do
    wine_start "button$button" "$(e2e_bin tizmo_32.scr)" /s
    wine_wait_window "ScreenSaver.TZMSAV32" >/dev/null
    xdotool click "$button"
    wine_wait_gone "button$button"
done

wine_start move "$(e2e_bin tizmo_32.scr)" /s
wine_wait_window "ScreenSaver.TZMSAV32" >/dev/null
xdotool mousemove 300 200
sleep 1
e2e_running move || e2e_fail "the pointer at its start position ended the saver"
xdotool mousemove 301 200
wine_wait_gone move
e2e_pass
