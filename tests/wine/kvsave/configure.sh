#!/usr/bin/env bash
# kvsave-sample.scr /c: the dialog shows the saver's title and notice; OK writes the speed
# to %APPDATA%\kvsave\kvss.ini, Cancel writes nothing.
source "$(dirname "$0")/../lib.sh"
wine_shared
ini="$(wine_settings kvsave/kvss.ini)"

wine_start cancel "$(e2e_bin kvsave-sample.scr)" /c
id=$(wine_wait_window "Configuration")
[ "$(wine_probe text Configuration 1001)" = "Aquarelle" ] || e2e_fail "title: $(wine_probe text Configuration 1001)"
[ "$(wine_probe text Configuration 107)" = "Scène d'exemple (kvpack)" ] || e2e_fail "notice: $(wine_probe text Configuration 107)"
# The title is drawn large: black text on the dialog's grey, in its top rows.
shot=$(e2e_shot dialog "$id")
[ "$(e2e_shotstat count "$shot" --rect 10,8,270,20 --colour 000000/60)" -gt 80 ] || e2e_fail "no title drawn"
wine_keys Configuration Escape
wine_wait_gone cancel
[ ! -e "$ini" ] || e2e_fail "Cancel wrote $ini"

wine_start ok "$(e2e_bin kvsave-sample.scr)" /c
wine_keys Configuration Return
wine_wait_gone ok
[ "$(tr -d '\r' <"$ini" | tr '\n' ' ')" = "[settings] speed=100 " ] || e2e_fail "OK wrote: $(cat "$ini")"
e2e_pass
