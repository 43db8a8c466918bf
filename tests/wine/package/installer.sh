#!/usr/bin/env bash
# requires: windows_package
# The installer, run silently under Wine, puts the five savers into the system folder
# and lists itself among the installed programs; an installed saver runs from there; the
# uninstaller takes it all away again.
source "$(dirname "$0")/../lib.sh"
setup=$(ls "$E2E_BUILD_DIR"/classic-savers-*-setup.exe 2>/dev/null | head -n1)
[ -n "$setup" ] || e2e_skip "no installer was made (makensis is missing)"
e2e_xvfb 800x600
wine_prefix
system32="$WINEPREFIX/drive_c/windows/system32"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ClassicScreenSavers'
savers="tizmo_32.scr kvsave.scr kvsave-sample.scr hexsav.scr reelix.scr"

timeout 120 "$WINE" "$setup" /S >"$E2E_TMP/setup.log" 2>&1 || e2e_fail "the installer failed"
for scr in $savers; do
    [ -f "$system32/$scr" ] || e2e_fail "no $scr in the system folder"
done
wine_reg query "$key" /v DisplayName | grep -q "Classic screen savers" || e2e_fail "not listed among the programs"
uninstaller=$(wine_reg query "$key" /v UninstallString | sed -n 's/.*REG_SZ *"\(.*\)".*/\1/p')
[ -n "$uninstaller" ] || e2e_fail "no UninstallString"

e2e_start saver "$WINE" 'C:\windows\system32\reelix.scr' /s
win=$(e2e_wait_window "reelix.scr" 30)
shown() { [ "$(wine_lit "$(e2e_shot frame)")" -gt 500 ]; }
e2e_until 20 shown || e2e_fail "the installed reelix.scr shows nothing"
xdotool key --window "$win" space
e2e_wait_exit saver 10 || e2e_fail "a key did not end the installed saver"

timeout 120 "$WINE" "$uninstaller" /S >"$E2E_TMP/uninstall.log" 2>&1 || e2e_fail "the uninstaller failed"
# it runs on from a copy of itself in the temporary folder
gone() {
    local scr
    for scr in $savers; do [ ! -e "$system32/$scr" ] || return 1; done
    ! wine_reg query "$key" >/dev/null
}
e2e_until 30 gone || e2e_fail "the uninstaller left: $(cd "$system32" && ls $savers 2>/dev/null)"
e2e_pass
