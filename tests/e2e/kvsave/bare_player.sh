#!/usr/bin/env bash
# requires: kvsave
# The player without a scene reports that it cannot read one (a message box and stderr)
# and exits non-zero; with no display the report is on stderr alone.
source "$(dirname "$0")/../lib.sh"
e2e_xvfb 800x600
player=$(e2e_bin kvsave)

e2e_start bare "$player" /s
win=$(e2e_wait_window "kvsave" 10)
sleep 0.3
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool key --window "$win" Return 2>/dev/null || true  # the box may go before the key is up
e2e_wait_exit bare 5 || e2e_fail "the report did not end the player"
[ "$E2E_STATUS" != 0 ] || e2e_fail "exit status 0 without a scene"
grep -qi "scene" "$(e2e_logfile bare)" || e2e_fail "no report on stderr"

status=0
DISPLAY= "$player" /s 2>"$E2E_TMP/nodisplay.err" || status=$?
[ "$status" != 0 ] || e2e_fail "exit status 0 without a scene and a display"
grep -qi "scene" "$E2E_TMP/nodisplay.err" || e2e_fail "no report on stderr without a display"
e2e_pass
