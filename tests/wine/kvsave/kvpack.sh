#!/usr/bin/env bash
# A finished saver made by kvpack from the Windows player: the host lists it by its title
# (string 1; the notice is string 2), and it plays its own scene. kvpack.exe under Wine,
# from a folder with a blank and an accent, makes one too with the player beside it, from
# a Windows bitmap and a PNG with transparent parts, reads "-" as standard input, and
# packs and renders the scene the Linux kvpack packs and renders from the same pictures.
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
[ "$listed" = "Rouge" ] || e2e_fail "string 1 is \"$listed\""
notice=$(wine_probe string1 "Z:$dir/Rouge.scr" 2)
[ "$notice" = "Fait pour le test" ] || e2e_fail "string 2 is \"$notice\""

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

tools="$E2E_TMP/Outils été"
mine="$E2E_TMP/Ma scène"
mkdir -p "$tools" "$mine"
cp "$(e2e_bin kvpack.exe)" "$(e2e_bin kvsave.scr)" "$tools/"
convert -size 48x48 xc:'#FF00FF' -fill '#F0F000' -draw 'rectangle 4,4,43,43' -type truecolor "BMP3:$mine/carré.bmp"
convert -size 64x64 xc:none -fill '#0000F0' -draw 'circle 32,32 32,4' "$mine/disque bleu.png"
cat >"$mine/scène.txt" <<'TXT'
title Vert
background solid #00A000
sprite carré.bmp x=100 y=100 vx=60 vy=45 edge=bounce
sprite "disque bleu.png" x=400 y=300 vx=-50 vy=35 edge=bounce
TXT
(cd "$mine" && "$WINE" "$tools/kvpack.exe" build scène.txt -o Mien.scr) >"$E2E_TMP/kvpack.exe.log" 2>&1 ||
    e2e_fail "kvpack.exe build failed: $(cat "$E2E_TMP/kvpack.exe.log")"
grep -q '"Vert"' "$E2E_TMP/kvpack.exe.log" || e2e_fail "kvpack.exe said: $(cat "$E2E_TMP/kvpack.exe.log")"
cp "$mine/Mien.scr" "$dir/Mien.scr" # the probe takes ASCII paths only
[ "$(wine_probe string1 "Z:$dir/Mien.scr")" = Vert ] || e2e_fail "string 1 of kvpack.exe's saver: $(wine_probe string1 "Z:$dir/Mien.scr")"
(cd "$mine" && "$kvpack" build scène.txt -o Linux.scr --player "$tools/kvsave.scr") >>"$E2E_TMP/kvpack.log" 2>&1 ||
    e2e_fail "kvpack build of the same scene failed"
"$kvpack" extract "$mine/Mien.scr" -o "$mine/mien.kvs" >>"$E2E_TMP/kvpack.log" 2>&1 &&
    "$kvpack" extract "$mine/Linux.scr" -o "$mine/linux.kvs" >>"$E2E_TMP/kvpack.log" 2>&1 || e2e_fail "kvpack extract failed"
cmp -s "$mine/mien.kvs" "$mine/linux.kvs" || e2e_fail "kvpack.exe packed another scene than kvpack from the same pictures"
(cd "$mine" && "$WINE" "$tools/kvpack.exe" render Mien.scr --size 320x240 --ticks 40 --seed 7 -o "vue été.png") \
    >>"$E2E_TMP/kvpack.exe.log" 2>&1 || e2e_fail "kvpack.exe render failed: $(cat "$E2E_TMP/kvpack.exe.log")"
"$kvpack" render "$mine/Linux.scr" --size 320x240 --ticks 40 --seed 7 -o "$mine/linux.png" >>"$E2E_TMP/kvpack.log" 2>&1 ||
    e2e_fail "kvpack render failed"
[ "$(e2e_shotstat diff "$mine/vue été.png" "$mine/linux.png")" = 0 ] || e2e_fail "kvpack.exe rendered another picture"
"$WINE" "$tools/kvpack.exe" info - <"$mine/Mien.scr" 2>&1 | tr -d '\r' | grep -q '^title and notice: "Vert"' ||
    e2e_fail "kvpack.exe info - did not read the saver from standard input"
wine_start mine "$mine/Mien.scr" /s
wine_wait_window "Screen Saver" >/dev/null
# The disc's transparent corners show the scene behind, not the key colour.
green() {
    local shot
    shot=$(e2e_shot mine)
    [ "$(e2e_shotstat count "$shot" --colour 00A000/48)" -gt 600000 ] &&
        [ "$(e2e_shotstat count "$shot" --colour 0000F0/40)" -gt 1500 ] &&
        [ "$(e2e_shotstat count "$shot" --colour FF00FF/40)" = 0 ]
}
e2e_until 10 green || e2e_fail "kvpack.exe's saver shows no green scene with its blue disc"
xdotool key space
wine_wait_gone mine
e2e_pass
