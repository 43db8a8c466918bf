#!/usr/bin/env bash
# requires: hexsav shotstat
# Two monitors side by side: a folding model on each head, each moving on its own and
# drawn about its own head's centre; a key ends the saver.
source "$(dirname "$0")/../lib.sh"
e2e_need convert
e2e_need xdotool
export LIBGL_ALWAYS_SOFTWARE=1
e2e_two_heads 640x480
e2e_start saver "$(e2e_bin hexsav)" /s
win=$(e2e_wait_window "Zindor" 10)
halves() { e2e_halves 640x480 "$1"; }
both_drawn() { halves "$1" && e2e_drawn 500 "${1%.png}-left.png" && e2e_drawn 500 "${1%.png}-right.png"; }
both_moved() {
    halves "$1" && e2e_moved "$E2E_TMP/a-left.png" 100 "${1%.png}-left.png" &&
        e2e_moved "$E2E_TMP/a-right.png" 100 "${1%.png}-right.png"
}
a=$(e2e_wait_shot 10 a root both_drawn)
b=$(e2e_wait_shot 10 b root both_moved)
for half in left right; do
    drawn=$(e2e_shotstat count "$E2E_TMP/a-$half.png")
    [ "$drawn" -gt 500 ] || e2e_fail "almost nothing drawn on the $half head ($drawn pixels)"
    # The model drifts about the middle of its own head, not across the seam.
    read -r x y w h < <(e2e_shotstat bbox "$E2E_TMP/a-$half.png")
    [ "$x" -gt 0 ] && [ $((x + w)) -lt 640 ] || e2e_fail "the $half model touches its head's side: $x $y $w $h"
    moved=$(e2e_shotstat diff "$E2E_TMP/a-$half.png" "$E2E_TMP/b-$half.png")
    [ "$moved" -gt 100 ] || e2e_fail "the $half model did not move ($moved pixels changed)"
done
e2e_running saver || e2e_fail "the saver ended by itself"
xdotool key --window "$win" shift 2>/dev/null || true
e2e_wait_exit saver 5 || e2e_fail "a key did not end the saver"
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
e2e_pass
