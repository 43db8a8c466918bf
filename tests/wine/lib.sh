# Harness for the tests of the Windows savers under Wine: the end-to-end harness
# (tests/e2e/lib.sh) plus a Wine prefix of the test's own. Source it first thing:
#
#   source "$(dirname "$0")/../lib.sh"
#   e2e_xvfb 800x600
#   wine_prefix
#   e2e_start saver wine_run hexsav.scr /s
#
# The prefix is a copy of one made once per build (in $SAVERS_BUILD_DIR/wine-template):
# its libraries hard-linked, its registry copied, so a test costs no wineboot of its own
# and never touches another's settings. Its wineserver ends with the test.

source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

WINE_TEMPLATE="$E2E_BUILD_DIR/wine-template"

# The Wine loader of a 64-bit prefix.
wine_loader() {
    local w
    for w in /usr/lib/wine/wine64 "$(command -v wine64 2>/dev/null)" "$(command -v wine 2>/dev/null)"; do
        [ -n "$w" ] && [ -x "$w" ] && { echo "$w"; return 0; }
    done
    return 1
}

# wine_prefix: sets WINEPREFIX to a fresh prefix for this test.
wine_prefix() {
    WINE="$(wine_loader)" || e2e_skip "Wine is not installed"
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
    (
        flock 9
        if [ ! -f "$WINE_TEMPLATE/.done" ]; then
            rm -rf "$WINE_TEMPLATE"
            WINEPREFIX="$WINE_TEMPLATE" "$WINE" wineboot -i >"$E2E_TMP/wineboot.log" 2>&1 || exit 1
            WINEPREFIX="$WINE_TEMPLATE" "$(dirname "$WINE")/wineserver" -w
            touch "$WINE_TEMPLATE/.done"
        fi
    ) 9>"$E2E_BUILD_DIR/wine-template.lock" || e2e_fail "wineboot failed"
    export WINEPREFIX="$E2E_TMP/prefix"
    cp -al "$WINE_TEMPLATE" "$WINEPREFIX"
    local reg
    for reg in "$WINEPREFIX"/*.reg; do
        cp --remove-destination "$WINE_TEMPLATE/$(basename "$reg")" "$reg"
    done
    # the prefix's wineserver, ended before the harness removes the prefix
    trap 'WINEPREFIX="$WINEPREFIX" "$(dirname "$WINE")/wineserver" -k 2>/dev/null || true; e2e_cleanup' EXIT
}

# wine_run PROGRAM ARG...: a program of the Windows build under Wine, in the foreground.
wine_run() {
    local program="$1"; shift
    "$WINE" "$E2E_BUILD_DIR/bin/$program" "$@"
}

# wine_reg ARG...: the registry tool of the prefix (reg query, reg add).
wine_reg() { "$WINE" reg "$@" 2>/dev/null | tr -d '\r'; }

# wine_mean_of SHOT: the mean brightness of a screenshot, 0 to 1.
wine_mean_of() { convert "$1" -colorspace Gray -format "%[fx:mean]" info:; }
