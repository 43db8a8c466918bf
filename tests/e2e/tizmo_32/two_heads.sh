#!/usr/bin/env bash
# Two monitors side by side: a stereogram on each, different ones, each with its caption in
# its own bottom-left corner; a key ends the saver.
# requires: tizmo_32_saver shotstat
source "$(dirname "$0")/../lib.sh"
e2e_need xdotool
e2e_need convert
e2e_two_heads 640x480
ini="$(e2e_config tizmo_32/tizmoscr.ini)"
mkdir -p "$(dirname "$ini")"
printf '[Settings]\nDelay=1\nZmax=63\nZmin=0\nName=1\n' >"$ini"

e2e_start saver "$(e2e_bin tizmo_32)" /s
e2e_wait_window "ScreenSaver.TZMSAV32" 10 >/dev/null

# Both heads show the waiting text in their own top-left corner first.
waiting() {
    local shot; shot=$(e2e_shot waiting)
    [ "$(e2e_shotstat count "$shot" --rect 0,0,400,40 --colour ffff00/60)" -gt 40 ] &&
        [ "$(e2e_shotstat count "$shot" --rect 640,0,400,40 --colour ffff00/60)" -gt 40 ]
}
e2e_until 5 waiting || e2e_fail "no waiting text on both heads"

captions() {
    local shot; shot=$(e2e_shot pictures)
    [ "$(e2e_shotstat count "$shot" --rect 0,450,400,30 --colour 00ffff/40)" -gt 20 ] &&
        [ "$(e2e_shotstat count "$shot" --rect 640,450,400,30 --colour 00ffff/40)" -gt 20 ]
}
e2e_until 30 captions || e2e_fail "no caption in each head's bottom-left corner"
shot="$E2E_TMP/pictures.png"
# Nothing cyan above the captions: each caption sits in its own corner only.
[ "$(e2e_shotstat count "$shot" --rect 0,0,1280,440 --colour 00ffff/10)" -lt 20 ] || e2e_fail "cyan outside the corners"
convert "$shot" -crop 640x480+0+0 +repage "$E2E_TMP/left.png"
convert "$shot" -crop 640x480+640+0 +repage "$E2E_TMP/right.png"
for half in left right; do
    [ "$(e2e_shotstat count "$E2E_TMP/$half.png" --rect 0,0,640,440)" -gt 270000 ] || e2e_fail "no stereogram on the $half head"
done
[ "$(e2e_shotstat diff "$E2E_TMP/left.png" "$E2E_TMP/right.png" --rect 0,0,640,440)" -gt 10000 ] ||
    e2e_fail "the two heads show the same picture"

xdotool key a
e2e_wait_exit saver 2 || e2e_fail "still running after a key press"
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit code $E2E_STATUS"
e2e_pass
