#!/usr/bin/env bash
# requires: hexsav
# While a full-screen saver runs, a second /s and a /p end at once; /c still opens its
# dialog.
source "$(dirname "$0")/../lib.sh"
export LIBGL_ALWAYS_SOFTWARE=1
e2e_xvfb 800x600
saver=$(e2e_bin hexsav)
e2e_start first "$saver" /s
win=$(e2e_wait_window "Zindor" 10)
sleep 0.5

e2e_start second "$saver" /s
e2e_wait_exit second 3 || e2e_fail "a second /s kept running"
e2e_start preview "$saver" /p "$win"
e2e_wait_exit preview 3 || e2e_fail "/p kept running beside a full-screen saver"
e2e_running first || e2e_fail "the first saver ended"

e2e_start config "$saver" /c
e2e_wait_window "Options for Zindor" 10 >/dev/null
e2e_running config || e2e_fail "/c ended while a saver runs"
e2e_pass
