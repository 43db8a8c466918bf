#!/usr/bin/env bash
# requires: reelix
# rlx.exe under Wine, in folders with a blank and an accent, with "-" for standard input
# and output and wildcards expanded as a shell expands them, as rlx does on Linux: it reads
# an animation, extracts PNG frames that the Linux build reads as the frames the Linux rlx
# extracts, and packs PNG frames into the animation the Linux rlx packs from them. From GIF
# files (a local table, transparency, disposal to background and to previous, interlacing;
# a full code table) it makes the same animations as the Linux rlx, by path and from "-".
source "$(dirname "$0")/../lib.sh"
wine_shared
film="$WINE_HOST_BUILD/reelix/sample/sample.rlx"
linux_rlx="$WINE_HOST_BUILD/bin/rlx"
[ -f "$film" ] || e2e_fail "no animation in $WINE_HOST_BUILD"
dir="$E2E_TMP/Films été"
mkdir -p "$dir"
cp "$film" "$dir/Anneau.rlx"
rlx() { "$WINE" "$(e2e_bin rlx.exe)" "$@" 2>&1 | tr -d '\r'; }
want=$("$linux_rlx" info "$film" | sed 1d)
[ "$(cd "$dir" && rlx info Anneau.rlx | sed 1d)" = "$want" ] || e2e_fail "rlx.exe info: $(cd "$dir" && rlx info Anneau.rlx)"
[ "$(rlx info - <"$film" | sed 1d)" = "$want" ] || e2e_fail "rlx.exe info -: $(rlx info - <"$film")"

# Frames out: the same pixels as the Linux rlx's, read back by the Linux build (libpng).
"$linux_rlx" extract "$film" "$E2E_TMP/linux" >/dev/null || e2e_fail "rlx extract failed"
log=$(cd "$dir" && rlx extract Anneau.rlx "Images été")
[ "$log" = "36 frames written to Images été" ] || e2e_fail "rlx.exe extract: $log"
for frame in "$E2E_TMP"/linux/frame-*.png; do
    mine="$dir/Images été/$(basename "$frame")"
    [ -f "$mine" ] || e2e_fail "rlx.exe extract wrote no $(basename "$frame")"
    [ "$(e2e_shotstat diff "$frame" "$mine")" = 0 ] || e2e_fail "$(basename "$frame") differs from the Linux rlx's"
done

# Frames in: the animation the Linux rlx packs from the same frames, which it reads. The
# wildcard reaches rlx.exe as typed, as from the command prompt, and rlx.exe expands it.
(cd "$dir" && "$WINE" "$(e2e_bin rlx.exe)" create -o "Anneau copie.rlx" --fps 20 --ping-pong --name Torus \
    "Images été/frame-*.png") >"$E2E_TMP/create.log" 2>&1 || e2e_fail "rlx.exe create: $(cat "$E2E_TMP/create.log")"
"$linux_rlx" create -o "$E2E_TMP/linux.rlx" --fps 20 --ping-pong --name Torus "$dir/Images été"/frame-*.png \
    >/dev/null || e2e_fail "rlx create failed"
cmp -s "$dir/Anneau copie.rlx" "$E2E_TMP/linux.rlx" || e2e_fail "rlx.exe create packed another animation than rlx"
[ "$("$linux_rlx" info "$dir/Anneau copie.rlx" | sed 1d)" = "$want" ] ||
    e2e_fail "rlx info of rlx.exe's animation: $("$linux_rlx" info "$dir/Anneau copie.rlx")"

# One frame from standard input to standard output.
first="$E2E_TMP/linux/frame-0000.png"
"$WINE" "$(e2e_bin rlx.exe)" create -o - - <"$first" >"$E2E_TMP/piped.rlx" 2>"$E2E_TMP/piped.log" ||
    e2e_fail "rlx.exe create -o - -: $(cat "$E2E_TMP/piped.log")"
"$linux_rlx" create -o - - <"$first" >"$E2E_TMP/linux-one.rlx" 2>/dev/null || e2e_fail "rlx create -o - - failed"
cmp -s "$E2E_TMP/piped.rlx" "$E2E_TMP/linux-one.rlx" || e2e_fail "rlx.exe create -o - - packed another animation"

# A damaged frame is refused with a reason, and no animation is left.
head -c 300 "$first" >"$dir/cut.png"
status=0
(cd "$dir" && "$WINE" "$(e2e_bin rlx.exe)" create -o cut.rlx cut.png) >"$E2E_TMP/cut.log" 2>&1 || status=$?
[ "$status" = 1 ] && grep -q "cut.png: the IDAT chunk at byte" "$E2E_TMP/cut.log" && [ ! -e "$dir/cut.rlx" ] ||
    e2e_fail "rlx.exe create from a cut PNG: status $status, $(cat "$E2E_TMP/cut.log")"

# GIF files in: the animations the Linux rlx (giflib) makes of them.
gifs="$E2E_SOURCE_DIR/fuzz/corpus/reelix_gif_portable_fuzz"
for gif in disposal full-table animated; do
    cp "$gifs/$gif.gif" "$dir/$gif.gif"
    "$linux_rlx" create -o "$E2E_TMP/$gif.rlx" "$dir/$gif.gif" >/dev/null 2>&1 ||
        e2e_fail "rlx create $gif.gif failed"
    if [ "$gif" = animated ]; then
        (cd "$dir" && "$WINE" "$(e2e_bin rlx.exe)" create -o "$gif.rlx" - <"$gif.gif") >"$E2E_TMP/create.log" 2>&1 ||
            e2e_fail "rlx.exe create - <$gif.gif: $(cat "$E2E_TMP/create.log")"
    else
        (cd "$dir" && "$WINE" "$(e2e_bin rlx.exe)" create -o "$gif.rlx" "$gif.gif") >"$E2E_TMP/create.log" 2>&1 ||
            e2e_fail "rlx.exe create $gif.gif: $(cat "$E2E_TMP/create.log")"
    fi
    want=$("$linux_rlx" info "$E2E_TMP/$gif.rlx" | sed 1d)
    got=$("$linux_rlx" info "$dir/$gif.rlx" | sed 1d)
    [ "$got" = "$want" ] || e2e_fail "rlx.exe create $gif.gif: info $got, on Linux $want"
    # The same frames pack to the same bytes.
    cmp -s "$E2E_TMP/$gif.rlx" "$dir/$gif.rlx" || e2e_fail "rlx.exe create $gif.gif: not the Linux rlx's animation"
done
e2e_pass
