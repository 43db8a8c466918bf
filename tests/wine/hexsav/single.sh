#!/usr/bin/env bash
# requires: hexsav
# While hexsav.scr /s runs, a second /s ends at once and the first keeps running.
source "$(dirname "$0")/../lib.sh"
e2e_xvfb 800x600
wine_prefix

e2e_start first wine_run hexsav.scr /s
e2e_wait_window "Zindor" 30 >/dev/null
sleep 1
e2e_start second wine_run hexsav.scr /s
e2e_wait_exit second 15 || e2e_fail "a second /s kept running"
[ "$(xdotool search --onlyvisible --name '^Zindor$' | wc -l)" = 1 ] || e2e_fail "two saver windows"
e2e_running first || e2e_fail "the first saver ended"
e2e_pass
