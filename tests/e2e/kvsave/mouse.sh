#!/usr/bin/env bash
# requires: kvsave
# Full screen: a nudge of the pointer within a few pixels keeps the saver, a real move or a
# button ends it.
source "$(dirname "$0")/../lib.sh"
e2e_xvfb 800x600
saver=$(e2e_bin kvsave-sample)
xdotool mousemove 400 300

e2e_start move "$saver" /s
e2e_wait_window "Screen Saver" >/dev/null
sleep 0.5
xdotool mousemove 403 302
sleep 0.5
e2e_running move || e2e_fail "a 3-pixel nudge ended the saver"
xdotool mousemove 450 300
e2e_wait_exit move 5 || e2e_fail "still running after the pointer moved 50 pixels"
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"

e2e_start click "$saver" /s
e2e_wait_window "Screen Saver" >/dev/null
sleep 0.5
xdotool click 1
e2e_wait_exit click 5 || e2e_fail "still running after a click"
e2e_pass
