#!/usr/bin/env bash
# A finished saver made by kvpack from the Windows player: the host lists it by its title
# (string 1), and it plays its own scene.
source "$(dirname "$0")/../lib.sh"
wine_shared
kvpack="$WINE_HOST_BUILD/bin/kvpack"
[ -x "$kvpack" ] || e2e_fail "$kvpack was not built"
dir="$E2E_TMP/scene"
mkdir -p "$dir"
convert -size 48x48 xc:none -fill '#F0F000' -draw 'rectangle 4,4,43,43' "$dir/square.png"
cat >"$dir/scene.txt" <<'TXT'
title Rouge
notice Fait pour le test
background solid #C00000
sprite square.png x=100 y=100 vx=60 vy=45 edge=bounce
TXT
"$kvpack" build "$dir/scene.txt" -o "$dir/Rouge.scr" --player "$(e2e_bin kvsave.scr)" >"$E2E_TMP/kvpack.log" 2>&1 ||
    e2e_fail "kvpack build failed: $(cat "$E2E_TMP/kvpack.log")"
listed=$(wine_probe string1 "Z:$dir/Rouge.scr")
[ "$listed" = "Rouge|Fait pour le test" ] || e2e_fail "string 1 is \"$listed\""

# Packing the scene again under another title changes what the host lists.
"$kvpack" extract "$dir/Rouge.scr" -o "$dir/scene.kvs" >>"$E2E_TMP/kvpack.log" 2>&1 || e2e_fail "kvpack extract failed"
"$kvpack" pack --scene "$dir/scene.kvs" --title Carmin -o "$dir/Carmin.scr" --player "$dir/Rouge.scr" \
    >>"$E2E_TMP/kvpack.log" 2>&1 || e2e_fail "kvpack pack failed"
listed=$(wine_probe string1 "Z:$dir/Carmin.scr")
[ "$listed" = "Carmin" ] || e2e_fail "string 1 of the repacked saver is \"$listed\""

xdotool mousemove 500 400
wine_start saver "$dir/Rouge.scr" /s
wine_wait_window "Screen Saver" >/dev/null
red() {
    first=$(e2e_shot first)
    [ "$(e2e_shotstat count "$first" --colour C00000/48)" -gt 600000 ] &&
        [ "$(e2e_shotstat count "$first" --colour F0F000/40)" -gt 1000 ]
}
e2e_until 10 red || e2e_fail "no red scene with its yellow square"
wine_moves "$first" || e2e_fail "the square does not move"
xdotool key space
wine_wait_gone saver
e2e_pass
