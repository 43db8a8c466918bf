#!/usr/bin/env bash
# requires: kvpack kvsave shotstat
# kvpack render: the sample's frame at a given size, the same for the same seed, moved on
# after some ticks; a bare player has no scene to render.
source "$(dirname "$0")/../lib.sh"
kvpack=$(e2e_bin kvpack)
sample=$(e2e_bin kvsave-sample)
out="$E2E_TMP"

"$kvpack" render "$sample" --size 320x240 -o "$out/t0.png" || e2e_fail "render failed"
"$kvpack" render "$sample" --size 320x240 --ticks 60 --seed 9 -o "$out/a.png" || e2e_fail "render failed"
"$kvpack" render "$sample" --size 320x240 --ticks 60 --seed 9 -o "$out/b.png" || e2e_fail "render failed"
[ "$(e2e_shotstat size "$out/t0.png")" = "320 240" ] || e2e_fail "size $(e2e_shotstat size "$out/t0.png")"
[ "$(e2e_shotstat diff "$out/a.png" "$out/b.png")" = 0 ] || e2e_fail "one seed gave two pictures"
[ "$(e2e_shotstat diff "$out/t0.png" "$out/a.png")" -gt 20 ] || e2e_fail "nothing moved in 60 ticks"
[ "$(e2e_shotstat colours "$out/t0.png")" -gt 8 ] || e2e_fail "hardly anything drawn"

status=0
"$kvpack" render "$(e2e_bin kvsave)" --size 64x48 -o "$out/bare.png" 2>"$out/bare.err" || status=$?
[ "$status" = 1 ] || e2e_fail "a bare player rendered (status $status)"
[ ! -e "$out/bare.png" ] || e2e_fail "a picture was written for a bare player"
status=0
"$kvpack" render "$sample" --size 64 -o "$out/bad.png" 2>/dev/null || status=$?
[ "$status" = 2 ] || e2e_fail "a bad --size gave status $status"
e2e_pass
