#!/usr/bin/env bash
# requires: reelix
# rlx.exe under Wine reads an animation by a path with a blank and an accent, and from "-"
# (standard input), as rlx does on Linux; without PNG codecs it says so and fails. From
# GIF files (a local table, transparency, disposal to background and to previous,
# interlacing; a full code table) it makes the same animations as the Linux rlx, by path
# and from "-".
source "$(dirname "$0")/../lib.sh"
wine_shared
film="$WINE_HOST_BUILD/reelix/sample/sample.rlx"
[ -f "$film" ] || e2e_fail "no animation in $WINE_HOST_BUILD"
dir="$E2E_TMP/Films été"
mkdir -p "$dir"
cp "$film" "$dir/Anneau.rlx"
rlx() { "$WINE" "$(e2e_bin rlx.exe)" "$@" 2>&1 | tr -d '\r'; }
want=$("$WINE_HOST_BUILD/bin/rlx" info "$film" | sed 1d)
[ "$(cd "$dir" && rlx info Anneau.rlx | sed 1d)" = "$want" ] || e2e_fail "rlx.exe info: $(cd "$dir" && rlx info Anneau.rlx)"
[ "$(rlx info - <"$film" | sed 1d)" = "$want" ] || e2e_fail "rlx.exe info -: $(rlx info - <"$film")"
status=0
(cd "$dir" && "$WINE" "$(e2e_bin rlx.exe)" extract Anneau.rlx frames) >"$E2E_TMP/extract.log" 2>&1 || status=$?
[ "$status" = 1 ] && grep -q "not read or written on Windows" "$E2E_TMP/extract.log" ||
    e2e_fail "rlx.exe extract: status $status, $(cat "$E2E_TMP/extract.log")"
gifs="$E2E_SOURCE_DIR/fuzz/corpus/reelix_gif_portable_fuzz"
for gif in disposal full-table animated; do
    cp "$gifs/$gif.gif" "$dir/$gif.gif"
    "$WINE_HOST_BUILD/bin/rlx" create -o "$E2E_TMP/$gif.rlx" "$dir/$gif.gif" >/dev/null 2>&1 ||
        e2e_fail "rlx create $gif.gif failed"
    if [ "$gif" = animated ]; then
        (cd "$dir" && "$WINE" "$(e2e_bin rlx.exe)" create -o "$gif.rlx" - <"$gif.gif") >"$E2E_TMP/create.log" 2>&1 ||
            e2e_fail "rlx.exe create - <$gif.gif: $(cat "$E2E_TMP/create.log")"
    else
        (cd "$dir" && "$WINE" "$(e2e_bin rlx.exe)" create -o "$gif.rlx" "$gif.gif") >"$E2E_TMP/create.log" 2>&1 ||
            e2e_fail "rlx.exe create $gif.gif: $(cat "$E2E_TMP/create.log")"
    fi
    want=$("$WINE_HOST_BUILD/bin/rlx" info "$E2E_TMP/$gif.rlx" | sed 1d)
    got=$("$WINE_HOST_BUILD/bin/rlx" info "$dir/$gif.rlx" | sed 1d)
    [ "$got" = "$want" ] || e2e_fail "rlx.exe create $gif.gif: info $got, on Linux $want"
    # The same frames pack to the same bytes.
    cmp -s "$E2E_TMP/$gif.rlx" "$dir/$gif.rlx" || e2e_fail "rlx.exe create $gif.gif: not the Linux rlx's animation"
done
e2e_pass
