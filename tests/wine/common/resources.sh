#!/usr/bin/env bash
# The savers as Windows sees them: icon 1 (the window class's and Explorer's), a version
# resource with a description, a manifest that makes them per-monitor DPI aware (else
# Windows stretches their pictures on scaled screens), string 1 (the name in the host's
# list), and no figure functions
# outside tizmo_32.scr.
source "$(dirname "$0")/../lib.sh"
wine_shared
check() {
    local file description
    file="$(e2e_bin "$1")"
    mapfile -t lines < <(wine_probe resources "Z:$file")
    [ "${lines[0]:-}" = icon ] || e2e_fail "$1 has no icon 1"
    [ "${lines[1]:-}" = "$2" ] || e2e_fail "$1 describes itself as \"${lines[1]:-}\""
    [ "${lines[2]:-}" = "DPI awareness: PerMonitorV2, PerMonitor" ] || e2e_fail "$1's manifest: \"${lines[2]:-}\""
    [ "$(wine_probe string1 "Z:$file")" = "$3" ] || e2e_fail "$1's string 1 is \"$(wine_probe string1 "Z:$file")\""
}
check tizmo_32.scr "Random-dot stereogram screen saver" "TIZMO"
check kvsave.scr "Sprite animation screen saver" "kvsave"
check kvsave-sample.scr "Sprite animation screen saver" "Aquarelle"
e2e_pass
