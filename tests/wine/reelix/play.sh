#!/usr/bin/env bash
# requires: reelix
# reelix.scr /s on a fresh install (no settings at all) plays the sample animation it
# carries inside: a picture that moves on black. A key ends it.
source "$(dirname "$0")/../lib.sh"
e2e_xvfb 800x600
wine_prefix

e2e_start saver wine_run reelix.scr /s
win=$(e2e_wait_window "reelix.scr" 30)
shown() { [ "$(wine_lit "$(e2e_shot frame)")" -gt 500 ]; }
e2e_until 20 shown || e2e_fail "no picture on the screen"
a=$(e2e_shot a); sleep 0.5; b=$(e2e_shot b)
[ "$(compare -metric AE "$a" "$b" null: 2>&1 || true)" != 0 ] || e2e_fail "the picture stands still"
grep -q "playing the sample animation" "$(e2e_logfile saver)" || e2e_fail "it did not say it plays the sample"

xdotool key --window "$win" space
e2e_wait_exit saver 10 || e2e_fail "a key did not end the saver"
e2e_pass
