#!/usr/bin/env bash
# requires: hexsav
# hexsav.scr /s under Wine: WGL draws the lit star (silver and gold, with its shadow) on
# black, the pointer's first report only records where it is, and the first key ends it;
# a second start ends by a click.
source "$(dirname "$0")/../lib.sh"
e2e_xvfb 800x600
wine_prefix

e2e_start saver wine_run hexsav.scr /s
win=$(e2e_wait_window "Zindor" 30)
lit() {
    local shot; shot=$(e2e_shot frame)
    # grey faces and a lighter shadow on black: some, not most, of the screen is lit
    [ "$(convert "$shot" -colorspace Gray -threshold 15% -format "%[fx:mean>0.01 && mean<0.6]" info:)" = 1 ]
}
e2e_until 20 lit || e2e_fail "no lit model on the screen"
# the model moves: two frames apart differ
a=$(e2e_shot a); sleep 0.5; b=$(e2e_shot b)
[ "$(compare -metric AE "$a" "$b" null: 2>&1 || true)" != 0 ] || e2e_fail "the picture stands still"

xdotool mousemove 400 300
sleep 0.5
e2e_running saver || e2e_fail "the first pointer report ended the saver"
xdotool key --window "$win" a
e2e_wait_exit saver 10 || e2e_fail "a key did not end the saver"

e2e_start again wine_run hexsav.scr /s
win=$(e2e_wait_window "Zindor" 30)
sleep 1
xdotool click 1
e2e_wait_exit again 10 || e2e_fail "a click did not end the saver"
e2e_pass
