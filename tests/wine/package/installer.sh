#!/usr/bin/env bash
# requires: windows_package
# The installer, run silently under Wine, puts the four savers into the system folder
# (the bare player, the tools and the README into Program Files, with a Start-menu entry
# for the README) and lists itself among the installed programs with its icon, size and
# version; an installed saver runs from there; the uninstaller takes it all away again.
source "$(dirname "$0")/../lib.sh"
setup=$(ls "$E2E_BUILD_DIR"/classic-savers-*-setup.exe 2>/dev/null | head -n1)
[ -n "$setup" ] || e2e_skip "no installer was made (makensis is missing)"
e2e_xvfb 800x600
wine_prefix
system32="$WINEPREFIX/drive_c/windows/system32"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ClassicScreenSavers'
savers="tizmo_32.scr kvsave-sample.scr hexsav.scr reelix.scr"
folder="$WINEPREFIX/drive_c/Program Files/Classic screen savers"
files="kvsave.scr README.txt"
[ -f "$E2E_BUILD_DIR/bin/kvpack.exe" ] && files="$files kvpack.exe rlx.exe"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Classic screen savers/Read me.lnk"

timeout 120 "$WINE" "$setup" /S >"$E2E_TMP/setup.log" 2>&1 || e2e_fail "the installer failed"
for scr in $savers; do
    [ -f "$system32/$scr" ] || e2e_fail "no $scr in the system folder"
done
[ ! -e "$system32/kvsave.scr" ] || e2e_fail "the bare player is in the system folder"
for file in $files; do
    [ -f "$folder/$file" ] || e2e_fail "no $file in $folder"
done
[ -f "$menu" ] || e2e_fail "no Start-menu entry for the README"
wine_reg query "$key" /v DisplayName | grep -q "Classic screen savers" || e2e_fail "not listed among the programs"
wine_reg query "$key" /v DisplayVersion | grep -q "REG_SZ *[0-9]" || e2e_fail "no version in the uninstall entry"
size=$(wine_reg query "$key" /v EstimatedSize | sed -n 's/.*REG_DWORD *0x\([0-9a-f]*\).*/\1/p')
[ -n "$size" ] && [ $((16#$size)) -gt 1000 ] || e2e_fail "the uninstall entry's size is \"$size\" KB"
icon=$(wine_reg query "$key" /v DisplayIcon | sed -n 's/.*REG_SZ *//p')
[ "$icon" = 'C:\Program Files\Classic screen savers\classic-savers.ico' ] && [ -f "$folder/classic-savers.ico" ] ||
    e2e_fail "no icon for the uninstall entry: \"$icon\""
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
    [ ! -e "$folder" ] && [ ! -e "$menu" ] || return 1
    ! wine_reg query "$key" >/dev/null
}
e2e_until 30 gone || e2e_fail "the uninstaller left: $(cd "$system32" && ls $savers 2>/dev/null)"
e2e_pass
