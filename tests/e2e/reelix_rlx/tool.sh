#!/usr/bin/env bash
# requires: rlx reelix_sample
# The rlx tool as a user runs it: an animated GIF from ImageMagick in, PNG frames out,
# and the bundled sample readable.
source "$(dirname "$0")/../lib.sh"
e2e_need convert
e2e_need compare
rlx="$(e2e_bin rlx)"
cd "$E2E_TMP"

# Three 40 x 30 frames of few colours: packed at 4 bits, read back exactly.
convert -size 40x30 xc:navy -fill orange -draw "rectangle 2,2 12,12" f0.png
convert -size 40x30 xc:navy -fill orange -draw "rectangle 14,8 24,18" f1.png
convert -size 40x30 xc:navy -fill white -draw "circle 30,20 34,24" f2.png
convert -delay 8 f0.png f1.png f2.png -loop 0 anim.gif
convert anim.gif -coalesce gif-%d.png

"$rlx" create -o anim.rlx --ping-pong --double-width anim.gif >create.log 2>&1 || e2e_fail "create failed"
"$rlx" info anim.rlx >info.log || e2e_fail "info failed"
grep -q "frames: 3" info.log || e2e_fail "wrong frame count"
grep -q "interval: 80 ms" info.log || e2e_fail "the GIF delay was not kept"
grep -q "40 x 30 pixels, shown at 80 x 30" info.log || e2e_fail "wrong geometry"
grep -q "ping-pong" info.log || e2e_fail "no ping-pong"

"$rlx" extract anim.rlx out >extract.log || e2e_fail "extract failed"
for i in 0 1 2; do
    diff=$(compare -metric AE "gif-$i.png" "out/frame-000$i.png" null: 2>&1 || true)
    [ "$diff" = "0" ] || e2e_fail "frame $i differs in $diff pixels"
done

# True colour keeps a gradient exactly.
convert -size 64x16 gradient:red-blue grad.png
"$rlx" create -o grad.rlx --true-colour --fps 12 grad.png >>create.log 2>&1 || e2e_fail "true-colour create failed"
"$rlx" extract grad.rlx grad >>extract.log || e2e_fail "true-colour extract failed"
diff=$(compare -metric AE grad.png grad/frame-0000.png null: 2>&1 || true)
[ "$diff" = "0" ] || e2e_fail "true-colour frame differs in $diff pixels"

# Bad input: a clear message and a non-zero status, no output file.
echo "not an animation" >bad.rlx
if "$rlx" info bad.rlx >bad.log 2>&1; then e2e_fail "info accepted a bad file"; fi
grep -q "rlx:" bad.log || e2e_fail "no message for a bad file"
if "$rlx" create -o never.rlx missing.png >bad.log 2>&1; then e2e_fail "create accepted a missing input"; fi
[ ! -e never.rlx ] || e2e_fail "create left a file behind"

# The bundled sample plays: 8 bits, ping-pong, enough frames.
"$rlx" info "$E2E_BUILD_DIR/reelix/sample/sample.rlx" >sample.log || e2e_fail "sample unreadable"
grep -q "depth: 8 bits per pixel" sample.log || e2e_fail "sample is not 8-bit"
grep -q "ping-pong" sample.log || e2e_fail "sample is not ping-pong"
frames=$(sed -n 's/^frames: //p' sample.log)
[ "$frames" -ge 30 ] || e2e_fail "sample has only $frames frames"
e2e_pass
