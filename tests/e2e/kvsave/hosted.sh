#!/usr/bin/env bash
# requires: kvsave shotstat hostwin
# --window-id ID (the XScreenSaver convention) plays the scene at the host window's own size
# and leaves input to the host.
source "$(dirname "$0")/../lib.sh"
e2e_xvfb 800x600
host=$(e2e_host_window 400x300)
e2e_start saver "$(e2e_bin kvsave-sample)" --window-id "$host"
covered() { [ "$(e2e_shotstat count "$1" --colour 404040)" -lt 100 ] && e2e_colourful 8 "$1"; }
a=$(e2e_wait_shot 10 a "$host" covered)
e2e_running saver || e2e_fail "the saver ended"
b=$(e2e_wait_shot 10 b "$host" e2e_moved "$a" 10)
grey=$(e2e_shotstat count "$a" --colour 404040)
[ "$grey" -lt 100 ] || e2e_fail "the host window is still bare ($grey grey pixels)"
[ "$(e2e_shotstat diff "$a" "$b")" -gt 10 ] || e2e_fail "nothing moves in the host window"
xdotool mousemove 200 150 click 1 key space
sleep 0.5
e2e_running saver || e2e_fail "input meant for the host ended the saver"
e2e_pass
