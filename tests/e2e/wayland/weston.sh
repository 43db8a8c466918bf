#!/usr/bin/env bash
# requires: kvsave wayland_test_client
# Without a layer shell (weston 10, headless) the saver falls back to a fullscreen
# xdg_toplevel per output: weston gives it the output's size, it draws, it stays, and a
# second copy ends at once.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/sway.bash"
e2e_need weston
wl_user
e2e_start weston "${WL_RUN[@]}" env -i HOME="$WL_DIR" XDG_RUNTIME_DIR="$WL_DIR/run" PATH=/usr/bin:/bin \
    weston --backend=headless-backend.so --socket=wayland-w --width=640 --height=480 --idle-time=0 --no-config
WL_DISPLAY=wayland-w
e2e_until 10 test -S "$WL_DIR/run/wayland-w" || e2e_fail "weston did not start"

e2e_start saver wl_exec env WAYLAND_DEBUG=1 "$(e2e_bin kvsave-sample)" /s
log=$(e2e_logfile saver)
e2e_until 10 grep -q 'xdg_toplevel@[0-9]*\.configure(640, 480' "$log" || e2e_fail "weston did not make the saver 640x480"
e2e_until 10 grep -q 'create_buffer(.*, 640, 480, 2560, ' "$log" || e2e_fail "no buffer at the output's size"
e2e_until 10 grep -q 'attach(wl_buffer' "$log" || e2e_fail "the saver drew nothing"
grep -q 'set_fullscreen(wl_output' "$log" || e2e_fail "the toplevel was not made fullscreen on its output"
! grep -q 'zwlr_layer' "$log" || e2e_fail "a layer surface where there is no layer shell"

e2e_start second wl_exec "$(e2e_bin kvsave-sample)" /s
e2e_wait_exit second 5 || e2e_fail "a second copy did not end at once"
e2e_running saver || e2e_fail "the saver ended"
kill -TERM "$(e2e_pid saver)"
e2e_wait_exit saver 5 || e2e_fail "the saver did not end on SIGTERM"
e2e_pass
