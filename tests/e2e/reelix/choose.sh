#!/usr/bin/env bash
# requires: reelix rlx
# "Change..." opens the file dialog for "*.rlx": the animations of the folder are listed,
# and the one picked (double-click) becomes the path that OK writes.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.bash"
e2e_xvfb 800x600
ini=$(e2e_config reelix/Reelix.ini)
films="$E2E_TMP/films"
mkdir -p "$films"
reelix_test_animation "$films/film.rlx" 16x16 10
# The dialog starts in the folder of the configured file, wherever the program starts.
reelix_settings "$ini" "$films/gone.rlx"
e2e_start dialog "$(e2e_bin reelix)" /c
win=$(e2e_wait_window "^Reelix configuration$")
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
# "Change..." sits at 126, 31 (44 x 14) dialog units.
xdotool mousemove --window "$win" 222 60 click 1
chooser=$(e2e_wait_window "^Open$")
sleep 0.5
# The list holds "../" and then the one animation; nothing else is in the folder.
xdotool mousemove --window "$chooser" 40 74 click --repeat 2 --delay 100 1
e2e_until 5 bash -c "! xdotool search --onlyvisible --name '^Open$' >/dev/null 2>&1" ||
    e2e_fail "the animation was not listed to pick"
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
xdotool key --window "$win" Return 2>/dev/null || true  # the window may be gone before the key is released
e2e_wait_exit dialog 5 || e2e_fail "Return did not press OK"
grep -qx "Name=$films/film.rlx" "$ini" || e2e_fail "OK did not write the picked file: $(cat "$ini")"
e2e_pass
