#!/usr/bin/env bash
# kvsave-sample.scr /s: the scene covers the screen and moves; SC_SCREENSAVE changes
# nothing, moving the mouse ends it.
source "$(dirname "$0")/../lib.sh"
wine_shared
xdotool mousemove 500 400
wine_start saver "$(e2e_bin kvsave-sample.scr)" /s
wine_wait_window "Screen Saver" >/dev/null

drawn() {
    first=$(e2e_shot first)
    [ "$(e2e_shotstat count "$first")" -gt 500000 ]
}
e2e_until 10 drawn || e2e_fail "the scene does not cover the screen"
wine_moves "$first" || e2e_fail "the scene does not move"

wine_probe screensave "Screen Saver" || e2e_fail "SC_SCREENSAVE could not be sent"
sleep 0.5
e2e_running saver || e2e_fail "SC_SCREENSAVE ended the saver"

xdotool mousemove_relative 40 30
wine_wait_gone saver
e2e_pass
