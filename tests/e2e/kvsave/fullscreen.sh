#!/usr/bin/env bash
# requires: kvsave shotstat
# The sample saver covers the screen, its sprites move between two screenshots, and a key
# ends it.
source "$(dirname "$0")/../lib.sh"
e2e_xvfb 800x600
e2e_start saver "$(e2e_bin kvsave-sample)" /s
e2e_wait_window "Screen Saver" >/dev/null
filled() { [ "$(e2e_shotstat bbox "$1")" = "0 0 800 600" ] && e2e_colourful 8 "$1"; }
a=$(e2e_wait_shot 10 a root filled)
b=$(e2e_wait_shot 10 b root e2e_moved "$a" 50)

[ "$(e2e_shotstat bbox "$a")" = "0 0 800 600" ] || e2e_fail "the saver does not cover the screen: $(e2e_shotstat bbox "$a")"
[ "$(e2e_shotstat colours "$a")" -gt 8 ] || e2e_fail "hardly anything drawn"
moved=$(e2e_shotstat diff "$a" "$b")
[ "$moved" -gt 50 ] || e2e_fail "nothing moved between the shots ($moved pixels)"
[ "$moved" -lt $((800 * 600 / 2)) ] || e2e_fail "half the screen changed: not a sprite animation ($moved pixels)"

e2e_running saver || e2e_fail "the saver ended by itself"
xdotool key space
e2e_wait_exit saver 5 || e2e_fail "still running after a key"
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
e2e_pass
