#!/usr/bin/env bash
# Under XScreenSaver (--root) the settings come from the options and the built-in
# defaults, never from the file: the file's Delay=1 leaves the built-in 10 s wait, while
# --root --delay 1 shows a picture within 2 s. The file stays as it was.
# requires: tizmo_32_saver shotstat hostwin
source "$(dirname "$0")/../lib.sh"
e2e_need xdotool
e2e_xvfb 640x480
ini="$(e2e_config tizmo_32/tizmoscr.ini)"
mkdir -p "$(dirname "$ini")"
printf '[Settings]\nDelay=1\nName=0\n' >"$ini"
host=$(e2e_host_window 320x240)

# A stereogram covers the window; the waiting text covers a strip of it.
drawn() { [ "$(e2e_shotstat count "$(e2e_shot host "$host")")" -gt 38400 ]; }

# The file's Delay=1 is not read: still waiting after 3 s (the built-in Delay is 10).
e2e_start file env XSCREENSAVER_WINDOW="$host" "$(e2e_bin tizmo_32)" --root
waiting() { [ "$(e2e_shotstat count "$(e2e_shot host "$host")")" -gt 0 ]; }
e2e_until 5 waiting || e2e_fail "no waiting text from tizmo_32 --root"
start=$(date +%s%N)
while [ $(( $(date +%s%N) - start )) -lt 3000000000 ]; do
    ! drawn || e2e_fail "a picture within 3 s: --root read the file's Delay=1"
    sleep 0.2
done
e2e_running file || e2e_fail "the saver ended by itself"
kill "$(e2e_pid file)"
e2e_wait_exit file 3 || e2e_fail "did not end on SIGTERM"

start=$(date +%s%N)
e2e_start root env XSCREENSAVER_WINDOW="$host" "$(e2e_bin tizmo_32)" --root --delay 1
ok=0
while [ $(( $(date +%s%N) - start )) -lt 2000000000 ]; do
    if drawn; then ok=1; break; fi
    sleep 0.1
done
[ "$ok" = 1 ] || e2e_fail "no picture within 2 s of --root --delay 1"
e2e_log "picture after $(( ($(date +%s%N) - start) / 1000000 )) ms"
e2e_running root || e2e_fail "the saver ended by itself"
kill "$(e2e_pid root)"
e2e_wait_exit root 3 || e2e_fail "did not end on SIGTERM"
[ "$(cat "$ini")" = "$(printf '[Settings]\nDelay=1\nName=0')" ] || e2e_fail "the option was written to the file: $(cat "$ini")"
e2e_pass
