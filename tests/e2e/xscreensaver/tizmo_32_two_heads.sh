#!/usr/bin/env bash
# requires: tizmo_32_saver shotstat
# The real xscreensaver daemon on two monitors (Xephyr with Xinerama) starts one
# tizmo_32 --root per monitor, both at once: each monitor shows a stereogram of its own.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.bash"
e2e_two_heads 640x480
host_start "$(e2e_bin tizmo_32)" --delay 1 --no-name
as_host xscreensaver-command -activate >/dev/null || e2e_fail "xscreensaver-command -activate failed"
two_running() { [ "$(host_saver_pids | wc -w)" = 2 ]; }
e2e_until 15 two_running || e2e_fail "xscreensaver did not start one tizmo_32 per monitor: $(host_saver_pids)"
# Both halves covered by a stereogram, not the black of the wait.
both_drawn() {
    e2e_halves 640x480 "$1" || return 1
    [ "$(e2e_shotstat count "${1%.png}-left.png")" -gt $((640 * 480 / 2)) ] &&
        [ "$(e2e_shotstat count "${1%.png}-right.png")" -gt $((640 * 480 / 2)) ]
}
shot=$(e2e_wait_shot 15 heads root both_drawn)
differ=$(e2e_shotstat diff "${shot%.png}-left.png" "${shot%.png}-right.png")
[ "$differ" -gt $((640 * 480 / 4)) ] || e2e_fail "the two monitors show alike stereograms ($differ of 307200 pixels differ)"
host_unblank || e2e_fail "the savers still run after a key press: $(host_saver_pids)"
e2e_pass
