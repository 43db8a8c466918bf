#!/usr/bin/env bash
# requires: hexsav
# The pointer's place when the window appears counts: a report of the same place keeps the
# saver, the first move of one pixel ends it. Alt alone ends it as well.
source "$(dirname "$0")/../lib.sh"
export LIBGL_ALWAYS_SOFTWARE=1
e2e_xvfb 800x600
xdotool mousemove 200 200
e2e_start saver "$(e2e_bin hexsav)" /s
e2e_wait_window "Zindor" 10 >/dev/null
sleep 0.8
xdotool mousemove 200 200
sleep 0.5
e2e_running saver || e2e_fail "a move to the same place ended the saver"
xdotool mousemove 201 200
e2e_wait_exit saver 5 || e2e_fail "the first 1-pixel move did not end the saver"

e2e_start alt "$(e2e_bin hexsav)" -s
win=$(e2e_wait_window "Zindor" 10)
sleep 0.5
xdotool key --window "$win" Alt_L 2>/dev/null || true  # the window may be gone before the key is released
e2e_wait_exit alt 5 || e2e_fail "Alt did not end the saver"

e2e_start click "$(e2e_bin hexsav)" /S
e2e_wait_window "Zindor" 10 >/dev/null
sleep 0.5
xdotool click 3 2>/dev/null || true  # the window may be gone before the button is released
e2e_wait_exit click 5 || e2e_fail "a right click did not end the saver"
e2e_pass
