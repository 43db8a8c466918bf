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

# wine_host_shotstat: e2e_shotstat from the Linux build that made this one's tools.
wine_host_shotstat() {
    WINE_HOST_BUILD="${SAVERS_HOST_BUILD:-$(sed -n 's/^SAVERS_HOST_BUILD:PATH=//p' "$E2E_BUILD_DIR/CMakeCache.txt")}"
    [ -x "$WINE_HOST_BUILD/tests/shotstat" ] || e2e_fail "no shotstat in $WINE_HOST_BUILD"
    e2e_shotstat() { "$WINE_HOST_BUILD/tests/shotstat" "$@"; }
}

# --- The shared prefix of scripts/test-windows: its X screen, its Wine prefix and its one
# persistent wineserver, for the tests that need no prefix of their own. Call wine_shared
# first thing; run alone, such a test skips. The savers' settings folders in the prefix's
# %APPDATA% and Windows folder are emptied before and after each test, and every Windows
# program the test started must be gone when it ends.
wine_shared() {
    [ -n "${SAVERS_SHARED_PREFIX:-}" ] && [ -n "${SAVERS_SHARED_DISPLAY:-}" ] &&
        [ -d "$SAVERS_SHARED_PREFIX/drive_c" ] || e2e_skip "no shared Wine prefix and X screen: run scripts/test-windows"
    export WINEPREFIX="$SAVERS_SHARED_PREFIX" DISPLAY="$SAVERS_SHARED_DISPLAY" WINEDEBUG=-all
    WINE="$(wine_loader)" || e2e_skip "Wine is not installed"
    WINE_PROBE="$E2E_BUILD_DIR/tests/probe.exe"
    [ -f "$WINE_PROBE" ] || e2e_fail "$WINE_PROBE was not built"
    wine_host_shotstat
    WINE_APPDATA="$(wine_appdata "$WINEPREFIX")"
    WINE_WINDOWS="$WINEPREFIX/drive_c/windows"
    wine_clean_settings
    trap wine_shared_cleanup EXIT
}
wine_clean_settings() {
    rm -rf "$WINE_APPDATA/tizmo_32" "$WINE_APPDATA/kvsave" "$WINE_WINDOWS/tizmoscr.ini" "$WINE_WINDOWS/kvss.ini"
}
WINE_NAMES=()
wine_shared_cleanup() {
    local name
    # A Windows program that outlived its test is a failure, then ended.
    for name in "${WINE_NAMES[@]}"; do
        if e2e_running "$name"; then
            [ "$E2E_OK" = 1 ] && { e2e_log "FAIL: $name is still running"; E2E_OK=0; }
            kill "$(e2e_pid "$name")" 2>/dev/null || true
        fi
    done
    wine_clean_settings
    e2e_cleanup
}

# wine_start NAME PROGRAM ARGS...: a Windows program in the background (see e2e_start).
wine_start() {
    local name="$1"; shift
    WINE_NAMES+=("$name")
    e2e_start "$name" "$WINE" "$@"
}

# wine_probe ARGS...: runs tests/wine/probe.cpp and prints what it printed, without the
# carriage returns of a Windows console.
wine_probe() { "$WINE" "$WINE_PROBE" "$@" | tr -d '\r'; }

# wine_wait_window TITLE [SECONDS]: waits until a window of that title exists on the
# Windows side, and prints its X window id once X shows it too.
wine_wait_window() {
    local title="$1" seconds="${2:-20}"
    e2e_until "$seconds" "$WINE" "$WINE_PROBE" owner "$title" >/dev/null 2>&1 ||
        e2e_fail "no window \"$title\" within ${seconds}s"
    e2e_wait_window "$title" "$seconds"
}

# wine_wait_gone NAME [SECONDS]: the program ended within the time (status in E2E_STATUS).
wine_wait_gone() {
    e2e_wait_exit "$1" "${2:-15}" || e2e_fail "$1 did not end within ${2:-15}s"
}

# A settings file of a saver in %APPDATA% (FOLDER/FILE).
wine_settings() { echo "$WINE_APPDATA/$1"; }

# wine_moves SHOT [SECONDS]: a new screenshot differs from SHOT in more than 500 pixels
# within the time.
wine_moves() {
    local first="$1" seconds="${2:-5}" next i
    for i in $(seq $((seconds * 5))); do
        next=$(e2e_shot next)
        [ "$(e2e_shotstat diff "$first" "$next")" -gt 500 ] && return 0
        sleep 0.2
    done
    return 1
}

# wine_keys TITLE KEY...: presses the keys in window TITLE. Without a window manager X sends
# keys to the window under the pointer, so the window gets the input focus first.
wine_keys() {
    local title="$1" id; shift
    id=$(wine_wait_window "$title")
    xdotool windowfocus --sync "$id" 2>/dev/null || xdotool mousemove --window "$id" 5 5
    xdotool key "$@"
}
