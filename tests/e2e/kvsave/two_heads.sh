#!/usr/bin/env bash
# requires: kvsave shotstat
# Two monitors side by side: the sample scene fills each head, sprites move on both, and
# a key ends the saver.
source "$(dirname "$0")/../lib.sh"
e2e_need convert
e2e_need xdotool
e2e_two_heads 640x480
e2e_start saver "$(e2e_bin kvsave-sample)" /s
e2e_wait_window "Screen Saver" >/dev/null
halves() { e2e_halves 640x480 "$1"; }
filled() { [ "$(e2e_shotstat bbox "$1")" = "0 0 640 480" ] && e2e_colourful 8 "$1"; }
both_filled() { halves "$1" && filled "${1%.png}-left.png" && filled "${1%.png}-right.png"; }
both_moved() {
    halves "$1" && e2e_moved "$E2E_TMP/a-left.png" 50 "${1%.png}-left.png" &&
        e2e_moved "$E2E_TMP/a-right.png" 50 "${1%.png}-right.png"
}
a=$(e2e_wait_shot 10 a root both_filled)
b=$(e2e_wait_shot 10 b root both_moved)
for half in left right; do
    [ "$(e2e_shotstat bbox "$E2E_TMP/a-$half.png")" = "0 0 640 480" ] ||
        e2e_fail "the scene does not fill the $half head: $(e2e_shotstat bbox "$E2E_TMP/a-$half.png")"
    [ "$(e2e_shotstat colours "$E2E_TMP/a-$half.png")" -gt 8 ] || e2e_fail "hardly anything drawn on the $half head"
    moved=$(e2e_shotstat diff "$E2E_TMP/a-$half.png" "$E2E_TMP/b-$half.png")
    [ "$moved" -gt 50 ] || e2e_fail "nothing moved on the $half head ($moved pixels)"
done

e2e_running saver || e2e_fail "the saver ended by itself"
xdotool key a
e2e_wait_exit saver 2 || e2e_fail "still running after a key press"
e2e_pass
