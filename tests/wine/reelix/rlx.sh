#!/usr/bin/env bash
# requires: reelix
# rlx.exe under Wine reads an animation by a path with a blank and an accent, and from "-"
# (standard input), as rlx does on Linux; without PNG or GIF codecs it says so and fails.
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
e2e_pass
