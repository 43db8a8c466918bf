#!/usr/bin/env bash
# requires: hexsav shotstat
# /s covers the screen with the folding star, which moves between two screenshots; a key
# ends it.
source "$(dirname "$0")/../lib.sh"
export LIBGL_ALWAYS_SOFTWARE=1
e2e_xvfb 800x600
e2e_start saver "$(e2e_bin hexsav)" /s
win=$(e2e_wait_window "Zindor" 10)
a=$(e2e_wait_shot 10 a root e2e_drawn 500)
b=$(e2e_wait_shot 10 b root e2e_moved "$a" 100)
[ "$(e2e_shotstat size "$a")" = "800 600" ] || e2e_fail "odd screenshot size"
drawn=$(e2e_shotstat count "$a")
[ "$drawn" -gt 500 ] || e2e_fail "almost nothing drawn ($drawn pixels)"
moved=$(e2e_shotstat diff "$a" "$b")
[ "$moved" -gt 100 ] || e2e_fail "the picture did not move ($moved pixels changed)"
e2e_running saver || e2e_fail "the saver ended by itself"
xdotool key --window "$win" shift 2>/dev/null || true  # the window may be gone before the key is released
e2e_wait_exit saver 5 || e2e_fail "a key did not end the saver"
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
e2e_pass
