#!/usr/bin/env bash
# requires: hexsav shotstat
# --render writes the frame the saver would draw, without a display: the star by default,
# the cube when the settings say so, with the shadow and ground when asked.
source "$(dirname "$0")/../lib.sh"
export LIBGL_ALWAYS_SOFTWARE=1
saver=$(e2e_bin hexsav)
unset DISPLAY
ini=$(e2e_config Tremwell/Zindor.ini)

"$saver" --render "$E2E_TMP/star.png" --size 320x240 || e2e_fail "render failed"
[ "$(e2e_shotstat size "$E2E_TMP/star.png")" = "320 240" ] || e2e_fail "wrong size"
[ "$(e2e_shotstat count "$E2E_TMP/star.png")" -gt 200 ] || e2e_fail "no star drawn"

mkdir -p "$(dirname "$ini")"
printf '[Config]\nModel=0\nShadow=1\nGround=1\n' >"$ini"
"$saver" --render "$E2E_TMP/cube.png" --size 320x240 --frames 30 || e2e_fail "render failed"
lower=$(e2e_shotstat count "$E2E_TMP/cube.png" --rect 0,200,320,40)
[ "$lower" -gt 6000 ] || e2e_fail "no ground in the lower part ($lower pixels)"
top=$(e2e_shotstat count "$E2E_TMP/cube.png" --rect 0,0,320,20)
[ "$top" = 0 ] || e2e_fail "something above the horizon ($top pixels)"

printf '[Config]\nModel=4\n' >"$ini"
status=0
"$saver" --render "$E2E_TMP/none.png" 2>/dev/null || status=$?
[ "$status" != 0 ] || e2e_fail "an unknown model rendered"
status=0
"$saver" --render 2>/dev/null || status=$?
[ "$status" != 0 ] || e2e_fail "--render without a file was accepted"
e2e_pass
