#!/usr/bin/env bash
# --window-id, /p and --root draw into a given window; the host owns input there, and a
# preview ends when its window goes.
# requires: tizmo_32_saver shotstat hostwin
source "$(dirname "$0")/../lib.sh"
e2e_need xdotool
e2e_xvfb 1024x768
ini="$(e2e_config tizmo_32/tizmoscr.ini)"
mkdir -p "$(dirname "$ini")"
printf '[Settings]\nDelay=0\nName=0\n' >"$ini"
host=$(e2e_host_window 320x240)

drawn() { [ "$(e2e_shotstat colours "$(e2e_shot host "$host")")" -gt 50 ]; }

e2e_start child "$(e2e_bin tizmo_32)" --window-id "$host"
e2e_until 10 drawn || e2e_fail "nothing drawn into window $host"
xdotool key a
sleep 0.5
e2e_running child || e2e_fail "a key in the host ended the saver"
kill "$(e2e_pid child)"
e2e_wait_exit child 3 || e2e_fail "did not end on SIGTERM"

# --root with the host's window in XSCREENSAVER_WINDOW: clear it first. (The file is not
# read there: the delay comes as an option.)
xdotool windowunmap --sync "$host"; xdotool windowmap --sync "$host"
e2e_start root env XSCREENSAVER_WINDOW="$host" "$(e2e_bin tizmo_32)" --root --delay 0
e2e_until 10 drawn || e2e_fail "--root drew nothing into \$XSCREENSAVER_WINDOW"
e2e_running root || e2e_fail "--root ended by itself"

# --window: an ordinary window; a click does not end it, Escape does.
e2e_start windowed "$(e2e_bin tizmo_32)" --window
win=$(e2e_wait_window "ScreenSaver.TZMSAV32" 10)
xdotool mousemove --window "$win" 20 20 click 1
sleep 0.5
e2e_running windowed || e2e_fail "a click ended the --window saver"
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key --window "$win" Escape || xdotool key Escape
e2e_wait_exit windowed 2 || e2e_fail "Escape did not end the --window saver"
# /p: a stereogram in the window, until the window is destroyed (the host program with it:
# the last case).
preview=$(e2e_host_window 152x112)
small() { [ "$(e2e_shotstat colours "$(e2e_shot preview "$preview")")" -gt 50 ]; }
e2e_start preview "$(e2e_bin tizmo_32)" /p "$preview"
e2e_until 10 small || e2e_fail "/p drew nothing into window $preview"
xdotool windowkill "$preview"
e2e_wait_exit preview 2 || e2e_fail "/p still runs 2 s after its window went"

e2e_pass
