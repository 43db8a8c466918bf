#!/usr/bin/env bash
# requires: reelix
# reelix.scr plays the animation its settings name, also from a folder whose name is not
# ASCII (the settings file holds UTF-8; the file must be opened by its wide name).
source "$(dirname "$0")/../lib.sh"
host_build=$(sed -n 's/^SAVERS_HOST_BUILD:PATH=//p' "$E2E_BUILD_DIR/CMakeCache.txt")
film="$host_build/reelix/sample/sample.rlx"
[ -f "$film" ] || e2e_skip "no animation in $host_build to play"
source "$E2E_SOURCE_DIR/tests/e2e/reelix/common.bash"
e2e_xvfb 800x600
wine_prefix
mkdir -p "$WINEPREFIX/drive_c/Films été"
cp "$film" "$WINEPREFIX/drive_c/Films été/Anneau.rlx"
reelix_settings "$(wine_appdata "$WINEPREFIX")/reelix/Reelix.ini" 'C:\Films été\Anneau.rlx' Bouncing=1

e2e_start saver wine_run reelix.scr /s
win=$(e2e_wait_window "reelix.scr" 30)
shown() { [ "$(wine_lit "$(e2e_shot frame)")" -gt 500 ]; }
e2e_until 20 shown || e2e_fail "no picture on the screen"
if grep -q "sample" "$(e2e_logfile saver)"; then e2e_fail "$(cat "$(e2e_logfile saver)")"; fi
xdotool key --window "$win" space
e2e_wait_exit saver 10 || e2e_fail "a key did not end the saver"
e2e_pass
