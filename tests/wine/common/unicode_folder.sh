#!/usr/bin/env bash
# kvsave-sample.scr and tizmo_32.scr in a folder whose name the ANSI code page cannot hold
# (Cyrillic on a Western system): the sample still reads the scene appended to its own file,
# and both cover the screen.
source "$(dirname "$0")/../lib.sh"
wine_shared
folder="$WINEPREFIX/drive_c/Заставки"
rm -rf "$folder"
mkdir -p "$folder"
cp "$(e2e_bin kvsave-sample.scr)" "$(e2e_bin tizmo_32.scr)" "$folder/"
trap 'rm -rf "$folder"; wine_shared_cleanup' EXIT
xdotool mousemove 500 400

wine_start sample "$folder/kvsave-sample.scr" /s
wine_wait_window "Screen Saver" >/dev/null
drawn() { [ "$(e2e_shotstat count "$(e2e_shot sample)")" -gt 500000 ]; }
e2e_until 10 drawn || e2e_fail "the sample's scene does not cover the screen: $(head -c 300 "$(e2e_logfile sample)")"
xdotool mousemove_relative 40 30
wine_wait_gone sample
[ "$E2E_STATUS" = 0 ] || e2e_fail "kvsave-sample.scr ended with status $E2E_STATUS"

ini="$(wine_settings tizmo_32/tizmoscr.ini)"
mkdir -p "$(dirname "$ini")"
printf '[Settings]\r\nDelay=1\r\n' >"$ini"
wine_start tizmo "$folder/tizmo_32.scr" /s
wine_wait_window "ScreenSaver.TZMSAV32" >/dev/null
picture() { [ "$(e2e_shotstat count "$(e2e_shot tizmo)")" -gt 300000 ]; }
e2e_until 20 picture || e2e_fail "no stereogram from tizmo_32.scr: $(head -c 300 "$(e2e_logfile tizmo)")"
xdotool key space
wine_wait_gone tizmo
e2e_pass
