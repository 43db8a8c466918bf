#!/usr/bin/env bash
# requires: hexsav shotstat hostwin
# --window-id draws into a host's window, whose owner handles input: a key there does not
# end the saver. --window runs in an ordinary window that Escape ends.
source "$(dirname "$0")/../lib.sh"
export LIBGL_ALWAYS_SOFTWARE=1
e2e_xvfb 800x600
host=$(e2e_host_window 320x240)
saver=$(e2e_bin hexsav)
e2e_start hosted "$saver" --window-id "$host"
shot=$(e2e_wait_shot 10 hosted "$host" e2e_colourful 4) # the host window alone is one grey
e2e_running hosted || e2e_fail "the hosted saver ended"
drawn=$(e2e_shotstat count "$shot")
[ "$drawn" -gt 100 ] || e2e_fail "nothing drawn in the host's window ($drawn pixels)"
xdotool mousemove 100 100 mousemove 200 150 click 1 2>/dev/null || true
sleep 0.5
e2e_running hosted || e2e_fail "input ended the hosted saver"

e2e_start windowed "$saver" --window
win=$(e2e_wait_window "Zindor" 10)
sleep 0.5
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key --window "$win" Escape 2>/dev/null || true  # the window may be gone before the key is released
e2e_wait_exit windowed 5 || e2e_fail "Escape did not end the windowed saver"
e2e_pass
