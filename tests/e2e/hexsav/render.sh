#!/usr/bin/env bash
# requires: hexsav shotstat
# --render writes the frame the saver would draw, without a display: the star by default,
# the cube when the settings say so, with the shadow and ground when asked; a stored model
# that is neither draws the star.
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

# The options stand over the file for the run and are never written to it.
printf '[Config]\nModel=1\nShadow=0\n' >"$ini"
"$saver" --render "$E2E_TMP/opt-cube.png" --size 320x240 --frames 30 --model cube || e2e_fail "--model cube failed"
"$saver" --render "$E2E_TMP/opt-star.png" --size 320x240 --frames 30 --model star || e2e_fail "--model star failed"
"$saver" --render "$E2E_TMP/file-star.png" --size 320x240 --frames 30 || e2e_fail "render failed"
diff=$(e2e_shotstat diff "$E2E_TMP/opt-cube.png" "$E2E_TMP/opt-star.png")
[ "$diff" -gt 500 ] || e2e_fail "--model cube and --model star drew alike ($diff pixels differ)"
[ "$(e2e_shotstat diff "$E2E_TMP/opt-star.png" "$E2E_TMP/file-star.png")" = 0 ] || e2e_fail "--model star is not the stored star"
[ "$(cat "$ini")" = "$(printf '[Config]\nModel=1\nShadow=0')" ] || e2e_fail "an option was written: $(cat "$ini")"
"$saver" --render "$E2E_TMP/ground.png" --size 320x240 --frames 30 --model cube --shadow --ground || e2e_fail "--shadow --ground failed"
lower=$(e2e_shotstat count "$E2E_TMP/ground.png" --rect 0,200,320,40)
[ "$lower" -gt 6000 ] || e2e_fail "--ground drew no ground ($lower pixels)"
status=0
"$saver" --render "$E2E_TMP/bad.png" --speed 11 2>/dev/null || status=$?
[ "$status" = 2 ] || e2e_fail "--speed 11 gave $status, not 2"
[ ! -e "$E2E_TMP/bad.png" ] || e2e_fail "a refused option still rendered"

# A texture bitmap that cannot be read: the frame is still drawn, and the message names the file.
printf 'not a bitmap' >"$E2E_TMP/broken.bmp"
"$saver" --render "$E2E_TMP/broken.png" --size 64x48 --surface texture --texture file --bitmap "$E2E_TMP/broken.bmp" \
    2>"$E2E_TMP/broken.log" || e2e_fail "an unreadable bitmap stopped the render"
[ -s "$E2E_TMP/broken.png" ] || e2e_fail "an unreadable bitmap left no picture"
grep -qF "$E2E_TMP/broken.bmp: not a bitmap file" "$E2E_TMP/broken.log" || e2e_fail "no word of the bitmap: $(cat "$E2E_TMP/broken.log")"

# A stored model that is neither (an edited file) is the default star.
printf '[Config]\nModel=4\n' >"$ini"
"$saver" --render "$E2E_TMP/four.png" --size 320x240 || e2e_fail "a stored Model of 4 did not render"
cmp -s "$E2E_TMP/four.png" "$E2E_TMP/star.png" || e2e_fail "a stored Model of 4 did not draw the star"
status=0
"$saver" --render 2>/dev/null || status=$?
[ "$status" != 0 ] || e2e_fail "--render without a file was accepted"
e2e_pass
