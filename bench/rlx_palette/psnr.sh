#!/usr/bin/env bash
# rlx create's colour reduction beside ImageMagick's `-colors 256` on the same pictures:
# the PSNR of each against the source picture (higher is better) and the colours each uses.
#
#   bench/rlx_palette/psnr.sh [BUILD_DIR]     # default build/, where rlx is built first
#
# ImageMagick is only the peer here: it draws the pictures and reduces them its own way.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-${BUILD_DIR:-build}}"
if ! command -v convert >/dev/null || ! command -v compare >/dev/null; then
    if [ "$(id -u)" -eq 0 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends imagemagick >/dev/null
    else
        echo "psnr.sh: needs ImageMagick (apt-get install imagemagick)" >&2
        exit 1
    fi
fi
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(($(nproc) < 8 ? $(nproc) : 8))" --target rlx >/dev/null
rlx="${RLX:-$build/bin/rlx}" # RLX=path measures another rlx
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The pictures, 8 bits a channel, no alpha.
pic() { local name="$1"; shift; convert "$@" -alpha off -depth 8 "PNG24:$work/$name.png"; }
# 274 colours from red to blue, green alternating 0 and 1.
awk 'BEGIN { print "P3 274 32 255"; for (y = 0; y < 32; y++) for (x = 0; x < 274; x++)
     print 255 - int(x * 255 / 273), x % 2, int(x * 255 / 273) }' >"$work/gradient.ppm"
pic gradient-274 "$work/gradient.ppm"
pic gradient-red-blue -size 64x274 gradient:red-blue
pic gradient-2d -size 320x240 gradient:red-blue \( -size 240x320 gradient:black-lime -rotate 90 \) -compose plus -composite
pic radial -size 320x320 radial-gradient:orange-navy
pic rose rose: -resize 400%
pic plasma -seed 7 -size 640x480 plasma:fractal -blur 0x2
pic plasma-sharp -seed 3 -size 320x240 plasma:fractal
pic few-colours -size 200x120 xc:navy +antialias -fill orange -draw "rectangle 10,10 90,60" -fill white -draw "circle 150,60 150,100" \
    -fill "#208040" -draw "rectangle 20,80 180,110"
pic netscape netscape:

psnr() { compare -metric PSNR "$1" "$2" null: 2>&1 || true; }
colours() { identify -format %k "$1"; }
printf '%-24s %8s   %-18s %-18s %s\n' picture colours "rlx dB (colours)" "ImageMagick dB" "rlx - IM"
for f in "$work"/*.png; do
    name="$(basename "$f" .png)"
    "$rlx" create -o "$work/$name.rlx" "$f" >/dev/null 2>&1
    "$rlx" extract "$work/$name.rlx" "$work/$name-frames" >/dev/null
    ours="$work/$name-frames/frame-0000.png"
    convert "$f" -colors 256 "PNG24:$work/$name-im.png"
    a=$(psnr "$f" "$ours") b=$(psnr "$f" "$work/$name-im.png")
    diff=$(awk -v a="$a" -v b="$b" 'BEGIN { if (a == "inf" && b == "inf") print "="; else if (a == "inf") print "exact"; else if (b == "inf") print "-inf"; else printf "%+.1f", a - b }')
    printf '%-24s %8s   %-18s %-18s %s\n' "$name" "$(colours "$f")" "$a ($(colours "$ours"))" \
        "$b ($(colours "$work/$name-im.png"))" "$diff"
done
