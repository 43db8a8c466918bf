#!/usr/bin/env bash
# Bad input: no display, bad switches, garbage settings.
# requires: tizmo_32_saver shotstat
source "$(dirname "$0")/../lib.sh"
bin="$(e2e_bin tizmo_32)"
ini="$(e2e_config tizmo_32/tizmoscr.ini)"
out="$E2E_TMP/out.txt"

expect_fail() { # CODE MESSAGE-PATTERN COMMAND...
    local code="$1" pattern="$2"; shift 2
    local status=0
    "$@" >"$out" 2>&1 </dev/null || status=$?
    [ "$status" = "$code" ] || e2e_fail "$* exited $status, not $code: $(cat "$out")"
    grep -q "$pattern" "$out" || e2e_fail "$* said: $(cat "$out")"
}

expect_fail 1 "cannot open the display" env -u DISPLAY "$bin" /s
expect_fail 2 "unknown switch" "$bin" /x
expect_fail 2 "window id" "$bin" /p nonsense
expect_fail 1 "cannot open the display" env -u DISPLAY "$bin" /c
expect_fail 2 "window" "$bin" --window-id nonsense
expect_fail 2 "window" "$bin" --window-id
expect_fail 2 "figure" "$bin" --render "$E2E_TMP/x.png" --figure 99

# Garbage, huge and negative settings: the saver still runs and draws.
mkdir -p "$(dirname "$ini")"
printf '[Settings]\nDelay=-5\nZmax=99999999999999999999\nZmin=-2147483648\nName=garbage\n' >"$ini"
"$bin" --render "$E2E_TMP/garbage.png" --size 640x480 --seed 3 || e2e_fail "--render with garbage settings failed"
[ -s "$E2E_TMP/garbage.png" ] || e2e_fail "no picture with garbage settings"
e2e_xvfb 640x480
e2e_start saver "$bin" /s
e2e_wait_shot 10 garbage-screen root e2e_colourful 50 >/dev/null
e2e_running saver || e2e_fail "the saver died on garbage settings: $(cat "$(e2e_logfile saver)")"

e2e_pass
