#!/usr/bin/env bash
# requires: hexsav shotstat hostwin
# A textured saver shows the top-left corner of the desktop as it was before the saver
# appeared (here the grey of a window there); a bitmap that cannot be read falls back to it.
source "$(dirname "$0")/../lib.sh"
export LIBGL_ALWAYS_SOFTWARE=1
e2e_xvfb 800x600
e2e_host_window 400x400 >/dev/null   # grey 0x404040 at the top left
ini=$(e2e_config Tremwell/Zindor.ini)
mkdir -p "$(dirname "$ini")"
printf '[Config]\nSurface Style=1\nTexture Type=1\nBitmap File=/nonexistent.bmp\nShadow=0\n' >"$ini"
e2e_start saver "$(e2e_bin hexsav)" /s
win=$(e2e_wait_window "Zindor" 10)
shot=$(e2e_wait_shot 10 textured root e2e_drawn 300)
grey=$(e2e_shotstat count "$shot" --colour 404040/1)
drawn=$(e2e_shotstat count "$shot")
# unlit and in one colour: nearly every drawn pixel is that grey
[ "$grey" -gt 300 ] && [ $((grey * 10)) -gt $((drawn * 9)) ] ||
    e2e_fail "the desktop's grey is not on the model ($grey of $drawn pixels)"
e2e_pass
