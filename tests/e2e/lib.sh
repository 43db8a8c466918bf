# Harness for the end-to-end tests. Source it first thing in a test script:
#
#   #!/usr/bin/env bash
#   # requires: tizmo_32
#   source "$(dirname "$0")/../lib.sh"
#   e2e_xvfb 1024x768
#   e2e_start saver "$(e2e_bin tizmo_32)"
#   e2e_wait_window "ScreenSaver.TZMSAV32"
#   e2e_shot first
#   ...
#   e2e_pass
#
# Every process started here, Xvfb included, is ended when the script exits. The
# settings live in a fresh $XDG_CONFIG_HOME, so a test never touches the user's own.
# Screenshots and logs are kept in $SAVERS_BUILD_DIR/e2e-artifacts/<test>/ when a test
# fails, to look at afterwards.

set -euo pipefail

E2E_NAME="$(basename "$(dirname "$0")").$(basename "$0" .sh)"
E2E_SOURCE_DIR="${SAVERS_SOURCE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
E2E_BUILD_DIR="${SAVERS_BUILD_DIR:-$E2E_SOURCE_DIR/build}"
E2E_TMP="$(mktemp -d "${TMPDIR:-/tmp}/e2e.XXXXXX")"
E2E_OK=0
E2E_T0=$(date +%s%N)
E2E_STEP=""
# The step that ended a test through set -e (in a function too: -E), to tell with its failure.
set -E
trap 'E2E_STEP="${BASH_SOURCE[0]##*/}:$LINENO${FUNCNAME:+ (in $FUNCNAME)}: $BASH_COMMAND"' ERR

export HOME="$E2E_TMP/home"
export XDG_CONFIG_HOME="$HOME/.config"
mkdir -p "$XDG_CONFIG_HOME"
unset XSCREENSAVER_WINDOW || true
# The tests start their own X servers: a desktop's Wayland session must not draw the savers.
unset WAYLAND_DISPLAY || true

# Each line tells the seconds since the test began, to set against the logs' times.
e2e_log() {
    local ms=$(( ($(date +%s%N) - E2E_T0) / 1000000 ))
    printf '[%s +%d.%03ds] %s\n' "$E2E_NAME" $((ms / 1000)) $((ms % 1000)) "$*" >&2
}

e2e_cleanup() {
    local status=$? pid start signal
    # A failure that e2e_fail did not tell (a command under set -e, say): where it was.
    if [ "$E2E_OK" != 1 ] && [ -z "${E2E_FAILED:-}" ]; then
        if [ -n "$E2E_STEP" ]; then e2e_log "FAIL at $E2E_STEP"; else e2e_log "ended with status $status"; fi
    fi
    # Processes started in subshells ($(e2e_host_window), say) are listed in the file too.
    # Only those still running are ended: the pid of one that ended long ago may belong to
    # another test's process by now. The latest first, so that a program ends before the X
    # server it draws on, and its log tells how it ended, not that the server went away.
    for signal in TERM KILL; do
        [ "$signal" = KILL ] && sleep 0.2
        [ -f "$E2E_TMP/pids" ] && while read -r pid start; do
            [ "$(e2e_started "$pid")" = "$start" ] && kill -"$signal" "$pid" 2>/dev/null || true
        done < <(tac "$E2E_TMP/pids")
    done
    # A failed test keeps its files (screenshots, logs); E2E_KEEP=1 keeps a passed one's too.
    if [ "$E2E_OK" != 1 ] || [ "${E2E_KEEP:-}" = 1 ]; then
        local keep="$E2E_BUILD_DIR/e2e-artifacts/$E2E_NAME"
        { rm -rf "$keep" && mkdir -p "$keep" && cp -r "$E2E_TMP"/. "$keep"/; } ||
            e2e_log "could not keep everything in $keep"
        for log in "$E2E_TMP"/*.log; do
            [ -f "$log" ] && [ "$E2E_OK" != 1 ] || continue
            if [ -s "$log" ]; then
                echo "----- $(basename "$log")" >&2
                tail -n 20 "$log" >&2
            else
                echo "----- $(basename "$log") (empty)" >&2
            fi
        done
        e2e_log "artefacts kept in $keep"
    fi
    rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

e2e_fail() { e2e_log "FAIL: $*"; E2E_FAILED=1; exit 1; }
e2e_skip() { e2e_log "SKIP: $*"; E2E_OK=1; exit 77; }
e2e_pass() { E2E_OK=1; e2e_log "pass"; exit 0; }
e2e_need() { command -v "$1" >/dev/null 2>&1 || e2e_skip "$1 is not installed"; }

# The path of a program of the build, failing when it was not built.
e2e_bin() {
    local path="$E2E_BUILD_DIR/bin/$1"
    [ -x "$path" ] || e2e_fail "$path was not built"
    echo "$path"
}
e2e_shotstat() { "$E2E_BUILD_DIR/tests/shotstat" "$@"; }

# e2e_start_xvfb NAME WxH: a private X server on a free display number, its output in
# NAME.log; prints the display (":N").
# Each network namespace has abstract sockets of its own, so a server started in a fresh
# one finds display 0 free however many others hold it, and then clashes with them on what
# they do share: the socket file, and the compiled keymap (/var/lib/xkb/server-0.xkm, which
# one server deletes while another loads it). So every server here starts in the suite's
# namespace (a test in one of its own names that in E2E_XVFB_NETNS), where the abstract
# socket tells a free number, and on a high number, which no server in a fresh namespace
# takes. Clients in other namespaces reach it through its socket file.
e2e_start_xvfb() {
    e2e_need Xvfb
    local name="$1" size="$2" fdfile="$E2E_TMP/$1.display" fd pid n i try enter=()
    [ -n "${E2E_XVFB_NETNS:-}" ] && enter=(nsenter --net="$E2E_XVFB_NETNS")
    for try in $(seq 20); do
        n=$((1000 + RANDOM % 9000))
        exec {fd}>"$fdfile"
        "${enter[@]}" Xvfb ":$n" -displayfd "$fd" -screen 0 "${size}x24" -nolisten tcp -noreset \
            >>"$E2E_TMP/$name.log" 2>&1 &
        pid=$!
        e2e_track "$pid" # when called in $(...), the list in the file hears of it
        exec {fd}>&-
        for i in $(seq 100); do
            [ -s "$fdfile" ] && { echo ":$n"; return 0; }
            kill -0 "$pid" 2>/dev/null || break # the number is taken: another
            sleep 0.05
        done
        kill -0 "$pid" 2>/dev/null && break
    done
    e2e_fail "Xvfb did not start: $(tail -n 1 "$E2E_TMP/$name.log")"
}

# e2e_xvfb [WxH]: e2e_start_xvfb for the test's own display; sets DISPLAY.
e2e_xvfb() {
    local display
    display=$(e2e_start_xvfb xvfb "${1:-1024x768}") || exit 1
    export DISPLAY="$display"
}

# e2e_two_heads [WxH]: an X screen of two monitors side by side, each WxH (640x480): Xephyr
# with Xinerama, nested in a private Xvfb. Sets DISPLAY to it; the heads are at 0,0 and W,0.
# E2E_HOST_DISPLAY is the Xvfb that holds Xephyr's two windows.
e2e_two_heads() {
    e2e_need Xephyr
    local size="${1:-640x480}"
    e2e_xvfb "$((${size%x*} * 2))x${size#*x}"
    E2E_HOST_DISPLAY="$DISPLAY"
    local fdfile="$E2E_TMP/xephyr.display"
    exec {E2E_XEPHYR_FD}>"$fdfile"
    Xephyr -displayfd "$E2E_XEPHYR_FD" -screen "$size" -screen "$size" +xinerama -nolisten tcp -noreset \
        >"$E2E_TMP/xephyr.log" 2>&1 &
    e2e_track $!
    exec {E2E_XEPHYR_FD}>&-
    local i
    for i in $(seq 100); do
        [ -s "$fdfile" ] && break
        sleep 0.05
    done
    [ -s "$fdfile" ] || e2e_fail "Xephyr did not start: $(tail -n 3 "$E2E_TMP/xephyr.log" | tr '\n' ' ')"
    export DISPLAY=":$(head -n1 "$fdfile")"
}

# e2e_track PID: ends PID with the test too, even when called in a subshell.
e2e_track() {
    local start
    start=$(e2e_started "$1") && echo "$1 $start" >>"$E2E_TMP/pids"
    return 0
}
# e2e_started PID: when the process began (in clock ticks since boot), which tells it
# from a later one given the same pid; fails when there is none.
e2e_started() {
    local stat fields
    { stat=$(<"/proc/$1/stat"); } 2>/dev/null || return 1
    read -r -a fields <<<"${stat##*) }"
    echo "${fields[19]}"
}

# e2e_start NAME COMMAND...: runs a program in the background, output in NAME.log;
# its pid is in E2E_PID_<NAME>.
e2e_start() {
    local name="$1"; shift
    "$@" >"$E2E_TMP/$name.log" 2>&1 &
    local pid=$!
    e2e_track "$pid"
    printf -v "E2E_PID_$name" '%s' "$pid"
}
e2e_pid() { local v="E2E_PID_$1"; echo "${!v}"; }
e2e_running() { kill -0 "$(e2e_pid "$1")" 2>/dev/null; }
e2e_logfile() { echo "$E2E_TMP/$1.log"; }

# e2e_wait_exit NAME SECONDS: true when the program ended within the time; its exit code
# is then in E2E_STATUS.
e2e_wait_exit() {
    local pid; pid="$(e2e_pid "$1")"
    local deadline=$(( $(date +%s%N) + ${2%.*} * 1000000000 ))
    while kill -0 "$pid" 2>/dev/null; do
        [ "$(date +%s%N)" -lt "$deadline" ] || return 1
        sleep 0.05
    done
    E2E_STATUS=0
    wait "$pid" || E2E_STATUS=$?
    return 0
}

# e2e_wait_window NAME [SECONDS]: waits for a mapped window whose name or class matches,
# and prints its id.
e2e_wait_window() {
    e2e_need xdotool
    local pattern="$1" seconds="${2:-10}" id i
    for i in $(seq $((seconds * 10))); do
        id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n1 || true)
        [ -n "$id" ] || id=$(xdotool search --onlyvisible --class "$pattern" 2>/dev/null | head -n1 || true)
        if [ -n "$id" ]; then echo "$id"; return 0; fi
        sleep 0.1
    done
    e2e_fail "no window \"$pattern\" within ${seconds}s"
}

# e2e_until SECONDS COMMAND...: retries the command every 0.2 s until it succeeds.
e2e_until() {
    local seconds="$1"; shift
    local i
    for i in $(seq $((seconds * 5))); do
        "$@" && return 0
        sleep 0.2
    done
    return 1
}

# e2e_shot NAME [WINDOW]: screenshot of the root window (or of WINDOW) as NAME.png; prints the path.
e2e_shot() {
    e2e_need import
    local file="$E2E_TMP/$1.png"
    import -window "${2:-root}" "$file" 2>>"$E2E_TMP/import.log" || e2e_fail "screenshot $1 failed"
    echo "$file"
}

# e2e_wait_shot SECONDS NAME WINDOW TEST...: takes the screenshot NAME of WINDOW (root: the
# whole screen) again, every 0.2 s, until `TEST... PATH` holds for it; prints the path. For
# "once it has drawn" and "once it has moved", in place of a sleep that hopes so.
e2e_wait_shot() {
    local seconds="$1" name="$2" window="$3"; shift 3
    local shot i
    for i in $(seq $((seconds * 5))); do
        shot=$(e2e_shot "$name" "$window") || exit 1
        if "$@" "$shot"; then echo "$shot"; return 0; fi
        sleep 0.2
    done
    e2e_fail "screenshot $name: not \"$*\" within ${seconds}s"
}
# Tests for e2e_wait_shot. e2e_drawn MIN SHOT: more than MIN pixels are not black.
# e2e_colourful MIN SHOT: more than MIN colours. e2e_moved FIRST MIN SHOT: more than MIN
# pixels differ from the shot FIRST.
e2e_drawn() { [ "$(e2e_shotstat count "$2")" -gt "$1" ]; }
e2e_colourful() { [ "$(e2e_shotstat colours "$2")" -gt "$1" ]; }
e2e_moved() { [ "$(e2e_shotstat diff "$1" "$3")" -gt "$2" ]; }
# e2e_halves WxH SHOT: the two heads of e2e_two_heads in a shot, as SHOT-left.png and
# SHOT-right.png beside it.
e2e_halves() {
    convert "$2" -crop "$1+0+0" +repage "${2%.png}-left.png" &&
        convert "$2" -crop "$1+${1%x*}+0" +repage "${2%.png}-right.png"
}

# e2e_host_window [WxH [argb]]: an ordinary window for savers to draw into (--window-id,
# /p); prints its id. argb: of a 32-bit visual, not the screen's default. It stays until the
# test ends (or `xdotool windowkill ID`).
e2e_host_window() {
    e2e_need xdotool
    local size="${1:-320x240}"
    e2e_start hostwin "$E2E_BUILD_DIR/tests/hostwin" "${size%x*}" "${size#*x}" ${2:+"$2"}
    local id
    id=$(e2e_wait_window "e2e host window" 10)
    echo "$id"
}

# The settings file of a saver inside this test's $XDG_CONFIG_HOME.
e2e_config() { echo "$XDG_CONFIG_HOME/$1"; }
