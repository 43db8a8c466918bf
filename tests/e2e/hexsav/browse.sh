#!/usr/bin/env bash
# requires: hexsav
# "Browse..." opens the file dialog on the bitmap filter: in a folder with one bitmap and
# one other file, the bitmap is the entry under "../"; a double click on it and OK store
# its path.
source "$(dirname "$0")/../lib.sh"
e2e_xvfb 1024x768
ini=$(e2e_config Tremwell/Zindor.ini)
saver=$(e2e_bin hexsav)
mkdir -p "$(dirname "$ini")" "$E2E_TMP/pics"
printf '[Config]\nSurface Style=1\nTexture Type=1\n' >"$ini"
printf 'BM' >"$E2E_TMP/pics/tile.bmp"
printf 'x' >"$E2E_TMP/pics/notes.txt"

cd "$E2E_TMP/pics"
e2e_start dialog "$saver" /c
win=$(e2e_wait_window "Options for Zindor. Version 1.1")
eval "$(xdotool getwindowgeometry --shell "$win")"
# "Browse..." at 81, 76, 50 x 14 dialog units
xdotool mousemove $((X + 106 * 3 / 2)) $((Y + 83 * 13 / 8)) click 1
chooser=$(e2e_wait_window "^Open$" 10)
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$chooser")"
# the file list: "../" in the first row, the first entry of the folder in the second
xdotool mousemove $((X + 40)) $((Y + 74)) click --repeat 2 --delay 80 1
e2e_until 5 bash -c "! xdotool search --onlyvisible --name '^Open$' >/dev/null 2>&1" ||
    e2e_fail "a double click on the second row chose nothing: the bitmap is not listed"
sleep 0.3
e2e_shot chosen >/dev/null
eval "$(xdotool getwindowgeometry --shell "$win")"
# OK at 361, 190, 50 x 14
xdotool mousemove $((X + 386 * 3 / 2)) $((Y + 197 * 13 / 8)) click 1
e2e_wait_exit dialog 5 || e2e_fail "OK did not close the dialog"
grep -qx "Bitmap File=$E2E_TMP/pics/tile.bmp" "$ini" || e2e_fail "the chosen bitmap was not stored: $(cat "$ini")"
[ ! -e "$HOME/.fltk" ] || e2e_fail "the file dialog wrote $(find "$HOME/.fltk" -type f | paste -sd' ' -)"
e2e_pass
