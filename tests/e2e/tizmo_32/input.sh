#!/usr/bin/env bash
# Pointer input: a button ends the saver within a second, also while a picture is drawn.
# requires: tizmo_32_saver shotstat
source "$(dirname "$0")/../lib.sh"
e2e_need xdotool
e2e_xvfb 1920x1080
ini="$(e2e_config tizmo_32/tizmoscr.ini)"
mkdir -p "$(dirname "$ini")"
printf '[Settings]\nDelay=0\n' >"$ini"  # pictures back to back: the click lands during one

e2e_start saver "$(e2e_bin tizmo_32)" /s
e2e_wait_window "ScreenSaver.TZMSAV32" 10 >/dev/null
e2e_wait_shot 10 picture root e2e_colourful 50 >/dev/null
e2e_running saver || e2e_fail "the saver ended by itself"
xdotool click 1
e2e_wait_exit saver 1 || e2e_fail "still running a second after a click"
e2e_pass
