# XScreenSaver as the host: the real daemon, on the test's Xvfb, as an unprivileged user,
# runs one of our savers as its only hack. Source after lib.sh, then call
#   host_run SAVER-PROGRAM [MIN-PIXELS]
# (host_start SAVER-PROGRAM [OPTION...] starts the host with the saver's entry carrying
# the options after --root, as the Settings panel would write them.)
# which activates the host, waits for the saver to draw in the host's window, has the host
# stop it and start it again (-cycle), waits for the host's log of that stop, ends the
# blanking with a key press and checks that the saver is gone.

e2e_need xscreensaver
e2e_need xscreensaver-command
e2e_need xwininfo
e2e_need xdotool

# The daemon refuses to run as root: run it as nobody then. Anyone else is unprivileged
# already.
HOST_HOME="$E2E_TMP/hosthome"
mkdir -p "$HOST_HOME/.config"
if [ "$(id -u)" = 0 ]; then
    getent passwd nobody >/dev/null || e2e_skip "no unprivileged user to run xscreensaver as"
    command -v runuser >/dev/null || e2e_skip "runuser is not installed"
    chmod 711 "$E2E_TMP"
    chown -R nobody "$HOST_HOME"
    as_host() { runuser -u nobody -- env -i PATH=/usr/bin:/bin HOME="$HOST_HOME" \
                XDG_CONFIG_HOME="$HOST_HOME/.config" DISPLAY="$DISPLAY" "$@"; }
else
    as_host() { env -i PATH=/usr/bin:/bin HOME="$HOST_HOME" \
                XDG_CONFIG_HOME="$HOST_HOME/.config" DISPLAY="$DISPLAY" "$@"; }
fi

host_cleanup() {
    as_host xscreensaver-command -exit >/dev/null 2>&1 || true
    local pid
    for pid in $(host_saver_pids); do kill -9 "$pid" 2>/dev/null || true; done
}
trap 'host_cleanup; e2e_cleanup' EXIT

# Processes whose command line matches, and that this test's xscreensaver started (they
# have its HOME): other tests may run the same program at the same time.
host_pids() {
    local pid
    for pid in $(pgrep -f "$@" 2>/dev/null); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "HOME=$HOST_HOME" && echo "$pid"
    done
    return 0
}
# The processes running our program (matched by its full path, nothing broader).
host_saver_pids() { host_pids -x "$HOST_BIN $HOST_ARGS"; }
host_saver_up() { [ -n "$(host_saver_pids)" ]; }
host_saver_gone() { [ -z "$(host_saver_pids)" ]; }

# Ends the blanking as a user does, with key presses, which only the daemon sees (it holds
# the keyboard), and waits until the saver is gone; false when it still runs after 10 s.
# The daemon takes no notice of input in its first moments of blanking, so the key is
# pressed again until it does. Not "xscreensaver-command -deactivate": that message also
# wakes xscreensaver-gfx, and the daemon's SIGTERM to it then often lands while it handles
# the message. Its handler only notes the signal for Xt, which looks at notes before it
# waits or when a signal breaks its wait, so it sleeps on until some other X event comes
# (the test's -exit, 12 s later) and the saver keeps running meanwhile.
host_unblank() {
    local i
    for i in $(seq 50); do
        xdotool key shift 2>/dev/null || true
        sleep 0.2
        host_saver_gone && return 0
    done
    return 1
}

host_start() {
    HOST_BIN="$1"
    shift
    HOST_ARGS="--root${*:+ $*}"
    as_host test -x "$HOST_BIN" || e2e_skip "$HOST_BIN cannot be run by the unprivileged user"
    cat >"$HOST_HOME/.xscreensaver" <<XS
mode:		one
selected:	0
timeout:	1:00:00
cycle:		1:00:00
lock:		False
splash:		False
fade:		False
unfade:		False
dpmsEnabled:	False
grabDesktopImages: False
programs:
XS
    # The list comes from the helper the install offers users, so the host reads its output.
    # (The empty list above, which it fills: without one it would start from the system's.)
    # (kvpack, which names a kvpack saver after its scene, as installed: on the PATH)
    # (and the panels as installed, so it writes none beside the build's kvsave-sample)
    PATH="$E2E_BUILD_DIR/bin:$PATH" SAVERS_CONFIGDIR="$E2E_SOURCE_DIR/packaging/xscreensaver" bash "$E2E_SOURCE_DIR/packaging/add-to-xscreensaver" --file "$HOST_HOME/.xscreensaver" "$HOST_BIN" >/dev/null \
        || e2e_fail "add-to-xscreensaver failed"
    grep -q "$HOST_BIN --root" "$HOST_HOME/.xscreensaver" || e2e_fail "add-to-xscreensaver wrote no line"
    sed -i "s|$HOST_BIN --root|$HOST_BIN $HOST_ARGS|" "$HOST_HOME/.xscreensaver"
    [ "$(id -u)" = 0 ] && chown nobody "$HOST_HOME/.xscreensaver"
    e2e_start host as_host xscreensaver -no-splash -verbose
    e2e_until 10 as_host xscreensaver-command -time >/dev/null 2>&1 \
        || e2e_fail "the xscreensaver daemon did not start"
}

# The host's full-screen window, where the hack draws ("XScreenSaver", class xscreensaver,
# not the 1x1 daemon window).
host_window() {
    xwininfo -root -tree 2>/dev/null \
        | awk '/"XScreenSaver": \("xscreensaver" "XScreenSaver"\)/ && !/1x1\+/ {print $1; exit}'
}

host_drawn() {
    local shot count
    shot="$(e2e_shot "drawn.$1")"
    count="$(e2e_shotstat count "$shot")"
    [ "$count" -ge "$2" ]
}

# host_run PROGRAM [MIN-PIXELS]
host_run() {
    local min="${2:-2000}"
    host_start "$1"
    e2e_shot before >/dev/null
    as_host xscreensaver-command -activate >/dev/null || e2e_fail "xscreensaver-command -activate failed"
    e2e_until 15 host_saver_up \
        || { ps -eo pid,ppid,user,args >&2; e2e_fail "xscreensaver did not start $HOST_BIN"; }
    local pids; pids="$(host_saver_pids)"
    e2e_log "saver running as pid $pids"
    local win; win="$(host_window)"
    [ -n "$win" ] || e2e_fail "no XScreenSaver window"
    # Ours draws in the host's window: the screen, black under a fresh host, fills.
    local i ok=0
    for i in $(seq 30); do
        if host_drawn "$i" "$min"; then ok=1; break; fi
        sleep 0.5
    done
    [ "$ok" = 1 ] || e2e_fail "nothing drawn in the host's window within 15 s"
    e2e_log "drawn: $(e2e_shotstat count "$E2E_TMP/drawn.$i.png") pixels, bbox $(e2e_shotstat bbox "$E2E_TMP/drawn.$i.png")"
    cp "$E2E_TMP/drawn.$i.png" "$E2E_TMP/hosted.png"
    # HOST_SHOT_DIR=DIR keeps what the host showed, to look at.
    if [ -n "${HOST_SHOT_DIR:-}" ]; then cp "$E2E_TMP/hosted.png" "$HOST_SHOT_DIR/$(basename "$HOST_BIN").png"; fi
    # Still running after drawing (it did not die after its first picture).
    sleep 1
    [ "$(host_saver_pids)" = "$pids" ] || e2e_fail "the saver did not keep running"
    # Unblanking ends the host's drawing process before it logs how its child ended;
    # -cycle stops the child and logs its end ("exited normally with SIGTERM").
    as_host xscreensaver-command -cycle >/dev/null || e2e_fail "xscreensaver-command -cycle failed"
    e2e_until 10 grep -q "child pid $pids (.*) exited" "$(e2e_logfile host)" \
        || e2e_fail "the host logged no end of pid $pids within 10 s after -cycle"
    e2e_log "the host logged: $(grep -o "child pid $pids (.*) exited.*" "$(e2e_logfile host)")"
    e2e_until 15 host_saver_up || e2e_fail "the host did not start the saver again after -cycle"
    host_unblank || e2e_fail "the saver is still running after a key press: $(host_saver_pids)"
    # No stray child of it either: nothing left that runs from the build's programs.
    local stray; stray="$(host_pids "^$HOST_BIN( |$)")"
    [ -z "$stray" ] || { ps -o pid,ppid,user,stat,args -p "$stray" >&2; e2e_fail "stray processes: $stray"; }
    grep -q "forked \"$HOST_BIN $HOST_ARGS\"" "$(e2e_logfile host)" || e2e_fail "xscreensaver did not report starting the saver"
    # Killing a hack is what the host does; anything else it reports as a crash.
    if grep -E "crashed|exited abnormally|dumped core|signal [0-9]+ \(SIG(SEGV|ABRT|BUS|FPE|ILL)" "$(e2e_logfile host)"; then
        e2e_fail "xscreensaver reports the saver ended badly"
    fi
}
