#!/usr/bin/env bash
# requires: reelix rlx shotstat
# The picture moves about a black screen: between two screenshots it is somewhere else,
# and nothing but its own rectangle is ever lit. A key ends the saver.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.bash"
e2e_xvfb 640x480
film="$E2E_TMP/solid.rlx"
reelix_test_animation "$film" 64x48 25
# Timer-driven bouncing, then Fast wandering with Auto Reverse from the idle loop.
for settings in "Bouncing=1" "Bouncing=0 Fast=1 AutoReverse=1"; do
# shellcheck disable=SC2086
reelix_settings "$(e2e_config reelix/Reelix.ini)" "$film" $settings

e2e_start saver "$(e2e_bin reelix)" /s
e2e_wait_window Reelix >/dev/null
e2e_wait_shot 10 s0 root e2e_drawn 0 >/dev/null
positions=()
for i in 1 2 3; do
    shot=$(e2e_shot "s$i")
    box=$(e2e_shotstat bbox "$shot")
    lit=$(e2e_shotstat count "$shot")
    [ "$box" != none ] || e2e_fail "[$settings] nothing drawn in shot $i"
    read -r x y w h <<<"$box"
    # A shot may fall between a step's drawing and its erasing (the old and the new place,
    # at most 8 pixels apart), never anything beyond.
    [ "$w" -le 72 ] && [ "$h" -le 56 ] || e2e_fail "[$settings] shot $i lights $box, more than the 64x48 picture"
    [ "$lit" -le $((72 * 56)) ] || e2e_fail "[$settings] shot $i: $lit pixels lit"
    positions+=("$x,$y")
    sleep 0.4
done
[ "${positions[0]}" != "${positions[1]}" ] || [ "${positions[1]}" != "${positions[2]}" ] \
    || e2e_fail "[$settings] the picture did not move: ${positions[*]}"

e2e_running saver || e2e_fail "[$settings] the saver ended by itself"
xdotool key x 2>/dev/null || true  # the window may be gone before the key is released
e2e_wait_exit saver 5 || e2e_fail "[$settings] still running after a key"
[ "$E2E_STATUS" = 0 ] || e2e_fail "[$settings] exit status $E2E_STATUS"
done
e2e_pass
