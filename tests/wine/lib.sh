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

# wine_prefix_at DIR: a fresh prefix in DIR (its wineserver starts with its first program,
# in that program's network namespace).
WINE_PREFIXES=()
wine_prefix_at() {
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
    cp -al "$WINE_TEMPLATE" "$1"
    local reg
    for reg in "$1"/*.reg; do
        cp --remove-destination "$WINE_TEMPLATE/$(basename "$reg")" "$reg"
    done
    WINE_PREFIXES+=("$1")
    trap 'wine_end; e2e_cleanup' EXIT
}
# Ends the wineservers of the test's prefixes, and with them their programs.
wine_end() {
    local p
    for p in "${WINE_PREFIXES[@]}"; do
        WINEPREFIX="$p" "$(dirname "$WINE")/wineserver" -k 2>/dev/null || true
    done
}
# wine_appdata PREFIX: the user's %APPDATA% folder inside a prefix.
wine_appdata() { echo "$1/drive_c/users/$(ls "$1/drive_c/users" | grep -vx Public | head -n1)/AppData/Roaming"; }

# wine_prefix: sets WINEPREFIX to a fresh prefix for this test.
wine_prefix() {
    wine_prefix_at "$E2E_TMP/prefix"
    export WINEPREFIX="$E2E_TMP/prefix"
}

# wine_run PROGRAM ARG...: a program of the Windows build under Wine, in the foreground.
wine_run() {
    local program="$1"; shift
    "$WINE" "$E2E_BUILD_DIR/bin/$program" "$@"
}

# wine_reg ARG...: the registry tool of the prefix (reg query, reg add).
wine_reg() { "$WINE" reg "$@" 2>/dev/null | tr -d '\r'; }

# wine_lit SHOT: how many pixels of a screenshot are not black.
wine_lit() { convert "$1" -colorspace Gray -threshold 2% -format "%[fx:round(mean*w*h)]" info:; }
