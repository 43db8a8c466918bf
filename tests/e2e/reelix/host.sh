#!/usr/bin/env bash
# requires: reelix rlx shotstat hostwin
# --window-id draws into a host's window and leaves input to the host: a key does not end
# it, the host does. /p plays the animation in a preview window until that goes. --window
# gives an ordinary window that Escape closes.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.bash"
e2e_xvfb 640x480
film="$E2E_TMP/solid.rlx"
reelix_test_animation "$film" 32x24 25
reelix_settings "$(e2e_config reelix/Reelix.ini)" "$film" Bouncing=1
player=$(e2e_bin reelix)

host=$(e2e_host_window 320x240)
e2e_start child "$player" --window-id "$host"
painted() { [ "$(e2e_shotstat count "$1" --colour 404040)" = 0 ] && e2e_drawn 0 "$1"; }
a=$(e2e_wait_shot 10 a "$host" painted)
b=$(e2e_wait_shot 10 b "$host" e2e_moved "$a" 0)
[ "$(e2e_shotstat count "$a" --colour 404040)" = 0 ] || e2e_fail "the host's grey still shows: the saver did not paint its window"
lit=$(e2e_shotstat count "$a")
[ "$lit" -gt 0 ] && [ "$lit" -le $((32 * 24)) ] || e2e_fail "$lit pixels lit in the host window"
[ "$(e2e_shotstat diff "$a" "$b")" -gt 0 ] || e2e_fail "the picture does not move in the host window"
xdotool mousemove 10 10 mousemove 200 200 key x 2>/dev/null || true
sleep 0.5
e2e_running child || e2e_fail "input ended a saver that runs in a host's window"
kill -TERM "$(e2e_pid child)"
e2e_wait_exit child 5 || e2e_fail "SIGTERM did not end it"
# It ends by the signal, as the host asked (128 + 15), not with a status of its own.
[ "$E2E_STATUS" = 143 ] || e2e_fail "exit status $E2E_STATUS after SIGTERM (143 wanted)"

preview=$(e2e_host_window 152x112)
e2e_start preview "$player" /p "$preview"
moving() { a=$(e2e_shot pa "$preview"); sleep 0.3; [ "$(e2e_shotstat diff "$a" "$(e2e_shot pb "$preview")")" -gt 0 ]; }
e2e_until 10 moving || e2e_fail "/p shows no moving picture in window $preview"
[ "$(e2e_shotstat count "$(e2e_shot pc "$preview")" --colour 404040)" = 0 ] || e2e_fail "/p left the host's grey"
xdotool windowkill "$preview"
e2e_wait_exit preview 2 || e2e_fail "/p still runs 2 s after its window went"

e2e_start windowed "$player" --window
win=$(e2e_wait_window "^Reelix$")
xdotool mousemove 5 5 mousemove 300 300 key x 2>/dev/null || true
sleep 0.5
e2e_running windowed || e2e_fail "an ordinary window ended on a mouse move or a plain key"
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key --window "$win" Escape 2>/dev/null || true  # the window may be gone before the key is released
e2e_wait_exit windowed 5 || e2e_fail "Escape did not end the ordinary window"
e2e_pass
