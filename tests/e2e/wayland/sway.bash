# Shared by the Wayland tests: a headless sway 1.7 with two outputs side by side
# (HEADLESS-1 640x480 at 0,0 and HEADLESS-2 800x600 at 640,0), a virtual pointer on its seat
# (a headless seat has no pointer of its own), and helpers that run clients on it. sway
# refuses to run as root: as root the test runs sway and every client as an unprivileged
# user of its own, made once.

WL_USER=savers-wayland-test
WL_RUN=()

# wl_as CMD...: runs a client of the test's compositor, as the user it runs as. e2e_start
# takes wl_exec, which becomes the client, so that its pid is the client's own.
wl_as() { (wl_exec "$@"); }
wl_exec() {
    # The sanitizers' options (the sanitized suite's suppressions) go along into the clean
    # environment.
    local keep=() v
    for v in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
        [ -z "${!v:-}" ] || keep+=("$v=${!v}")
    done
    exec "${WL_RUN[@]}" env -i HOME="$WL_DIR" XDG_RUNTIME_DIR="$WL_DIR/run" WAYLAND_DISPLAY="$WL_DISPLAY" \
        SWAYSOCK="${WL_SWAYSOCK:-}" PATH=/usr/bin:/bin XDG_CONFIG_HOME="$XDG_CONFIG_HOME" LANG=C.UTF-8 \
        "${keep[@]}" "$@"
}
wl_msg() { wl_as swaymsg "$@" >/dev/null; }

wl_socket() {
    local s
    for s in "$WL_DIR"/run/wayland-*; do
        case "$s" in *.lock) ;; *) [ -S "$s" ] && basename "$s" && return 0 ;; esac
    done
    return 1
}
wl_ipc() { ls "$WL_DIR"/run/sway-ipc.*.sock 2>/dev/null | head -n1 | grep .; }

# wl_user: the folders of the test's compositor, and as root the user to run it and its
# clients as (WL_RUN).
wl_user() {
    WL_DIR="$E2E_TMP/wl"
    mkdir -p "$WL_DIR/run" "$WL_DIR/shots"
    if [ "$(id -u)" = 0 ]; then
        e2e_need setpriv
        # Several tests may start at once: one makes the user, the others wait for it.
        flock /tmp/savers-wayland-test-user.lock sh -c \
            "id $WL_USER >/dev/null 2>&1 || useradd --system --no-create-home --home-dir /nonexistent \
             --shell /usr/sbin/nologin $WL_USER" >/dev/null 2>&1 \
            || e2e_skip "cannot make the user $WL_USER to run sway as (sway refuses root)"
        chown "$WL_USER:" "$WL_DIR" "$WL_DIR/run" "$WL_DIR/shots"
        WL_RUN=(setpriv --reuid="$WL_USER" --regid="$(id -g "$WL_USER")" --clear-groups)
        # The user reads the test's settings and films and runs the build's programs.
        chmod 755 "$E2E_TMP" "$HOME" "$XDG_CONFIG_HOME"
        "${WL_RUN[@]}" test -x "$E2E_BUILD_DIR/tests/wayland_test_client" \
            || e2e_skip "$WL_USER cannot reach the build in $E2E_BUILD_DIR"
    fi
    chmod 700 "$WL_DIR/run"
}

# wl_sway [SCALE [FIRST]]: sway with its two outputs, HEADLESS-2 at that scale (1 unless
# given: at 2 its logical size is 400x300); with FIRST (WxH) HEADLESS-1 of that size alone.
wl_sway() {
    local scale="${1:-1}" first="${2:-}"
    e2e_need sway
    e2e_need swaymsg
    e2e_need grim
    e2e_need wtype
    wl_user
    cat >"$WL_DIR/config" <<'CONFIG'
output HEADLESS-1 resolution 640x480 position 0 0
output HEADLESS-2 resolution 800x600 position 640 0
default_border none
CONFIG
    echo "output HEADLESS-2 scale $scale" >>"$WL_DIR/config"
    [ -z "$first" ] || sed -i "s/640x480/$first/" "$WL_DIR/config"
    chmod 644 "$WL_DIR/config"
    e2e_start sway "${WL_RUN[@]}" env -i HOME="$WL_DIR" XDG_RUNTIME_DIR="$WL_DIR/run" PATH=/usr/bin:/bin \
        WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 sway -c "$WL_DIR/config"
    e2e_until 10 wl_socket >/dev/null && e2e_until 10 wl_ipc >/dev/null || e2e_fail "sway did not start"
    WL_DISPLAY=$(wl_socket)
    WL_SWAYSOCK=$(wl_ipc)
    e2e_until 10 wl_msg -t get_version || e2e_fail "sway does not answer"
    if [ -n "$first" ]; then
        e2e_until 10 wl_outputs_are "0 0 ${first%x*} ${first#*x} HEADLESS-1" || e2e_fail "HEADLESS-1 is not $first"
    else
        wl_msg create_output || e2e_fail "swaymsg create_output failed"
        e2e_until 10 wl_outputs_are "0 0 640 480 HEADLESS-1" "640 0 $((800 / scale)) $((600 / scale)) HEADLESS-2" \
            || e2e_fail "the outputs are not as configured: $(wl_outputs)"
    fi
    e2e_start pointer wl_exec "$E2E_BUILD_DIR/tests/wayland_test_client" pointer
    e2e_until 10 grep -q ready "$(e2e_logfile pointer)" || e2e_fail "no virtual pointer"
    wl_has_fullscreen_window || true
}

# "X Y W H NAME" of each active output.
wl_outputs() {
    wl_as swaymsg -r -t get_outputs | tr -d ' \n' | grep -o '"name":"[^"]*"\|"rect":{[^}]*}' |
        sed 's/"name":"\(.*\)"/\1/; s/"rect":{"x":\(-*[0-9]*\),"y":\(-*[0-9]*\),"width":\([0-9]*\),"height":\([0-9]*\)}/\1 \2 \3 \4/' |
        paste -d' ' - -
}
wl_outputs_are() { [ "$(wl_outputs | sort)" = "$(printf '%s\n' "$@" | sort)" ]; }

# A window of one colour (magenta) that sway shows fullscreen on HEADLESS-1, for the savers to cover.
wl_has_fullscreen_window() {
    e2e_start window wl_exec "$E2E_BUILD_DIR/tests/wayland_test_client" window ff00ff
    e2e_until 10 grep -q ready "$(e2e_logfile window)" || e2e_fail "the test window did not appear"
    wl_msg '[app_id="savers-test"] fullscreen enable' || e2e_fail "sway did not fullscreen the test window"
    # All of it but the pointer, which sway draws over it.
    e2e_until 10 wl_magenta_over HEADLESS-1 $((640 * 480 * 95 / 100)) || e2e_fail "the fullscreen window does not fill HEADLESS-1"
}

# wl_shot NAME OUTPUT: a screenshot of one output; prints its path.
wl_shot() {
    local file="$WL_DIR/shots/$1.png"
    wl_as grim -o "$2" "$file" 2>>"$E2E_TMP/grim.log" || return 1
    echo "$file"
}
wl_magenta() { e2e_shotstat count "$1" --colour ff00ff/8; }
wl_magenta_over() { local s; s=$(wl_shot "full-$1" "$1") && [ "$(wl_magenta "$s")" -ge "$2" ]; }

# wl_covers OUTPUT MIN: the saver covers the output (nothing of the magenta window shows)
# and draws at least MIN pixels that are not black there.
wl_covers() {
    local s; s=$(wl_shot "cover-$1-$RANDOM" "$1") || return 1
    [ "$(wl_magenta "$s")" = 0 ] && [ "$(e2e_shotstat count "$s")" -ge "$2" ]
}

# wl_key NAME: types keys until the saver NAME ends. The headless seat has a keyboard only
# while wtype runs, and a key sent at once comes before a busy saver (a stereogram being
# drawn) has bound the new keyboard and been given the focus: wtype holds the keyboard a
# moment before it types, longer on each try.
wl_key() {
    local i
    for i in $(seq 20); do
        wl_as wtype -s $((200 * (i < 5 ? i : 5))) x
        e2e_wait_exit "$1" 1 && return 0
    done
    return 1
}

# wl_saver_cases NUDGE_KEEPS MIN1 MIN2 SAVER ARGS...: the saver run full screen shows its
# picture on both outputs (MIN1 and MIN2 lit pixels at least, the first time; after that
# it only has to cover them), over the fullscreen window;
# it ends on a key, on a button, on a move past its threshold (a 1-pixel move keeps it when
# NUDGE_KEEPS is 1), when a second copy is refused, when an output moves, when one is
# unplugged and when one is plugged in, but not when the outputs are described again as
# they were. sway 1.7 can neither unplug a headless output nor disable one so that its
# wl_output goes away: the unplugged saver runs through wayland_test_unplug_proxy, which
# tells it HEADLESS-2's wl_output is gone.
wl_saver_cases() {
    local nudge_keeps="$1" min1="$2" min2="$3"; shift 3
    local how run
    for how in key button move second same moved unplugged plugged; do
        run=(wl_exec "$@")
        if [ "$how" = unplugged ]; then
            e2e_start proxy wl_exec "$E2E_BUILD_DIR/tests/wayland_test_unplug_proxy" unplug-proxy
            e2e_until 10 test -S "$WL_DIR/run/unplug-proxy" || e2e_fail "the unplugging proxy did not start"
            run=(wl_exec env WAYLAND_DISPLAY=unplug-proxy "$@")
        fi
        e2e_start "saver_$how" "${run[@]}"
        e2e_until 30 wl_covers HEADLESS-1 "$min1" || e2e_fail "$how: no picture over the fullscreen window on HEADLESS-1"
        e2e_until 30 wl_covers HEADLESS-2 "$min2" || e2e_fail "$how: no picture on HEADLESS-2"
        min1=0 min2=0
        case "$how" in
        key) wl_key "saver_$how" || e2e_fail "still running after keys" ;;
        button) wl_msg seat - cursor press button1 && wl_msg seat - cursor release button1 ;;
        move)
            if [ "$nudge_keeps" = 1 ]; then
                wl_msg seat - cursor move 1 0
                ! e2e_wait_exit "saver_$how" 1 || e2e_fail "a 1-pixel move ended the saver"
            fi
            wl_msg seat - cursor move 40 0 ;;
        second)
            e2e_start second wl_exec "$@"
            e2e_wait_exit second 5 || e2e_fail "a second copy did not end at once"
            [ "$E2E_STATUS" != 0 ] || e2e_fail "the second copy ended with status 0"
            grep -q "already run" "$(e2e_logfile second)" || e2e_fail "the second copy did not say why"
            e2e_running "saver_$how" || e2e_fail "the first copy ended with the second"
            wl_key "saver_$how" || e2e_fail "still running after keys" ;;
        same)
            # Output settings given again as they are: sway describes the outputs anew,
            # and nothing the saver shows has changed.
            wl_msg output HEADLESS-2 position 640 0 && wl_msg output HEADLESS-1 scale 1
            ! e2e_wait_exit "saver_$how" 1 || e2e_fail "the same output settings again ended the saver"
            wl_key "saver_$how" || e2e_fail "still running after keys" ;;
        moved) wl_msg output HEADLESS-2 position 700 0 ;;
        unplugged) kill -USR1 "$(e2e_pid proxy)" ;;
        plugged) wl_msg create_output ;;
        esac
        e2e_wait_exit "saver_$how" 10 || e2e_fail "$how did not end the saver"
        [ "$E2E_STATUS" = 0 ] || e2e_fail "$how: exit status $E2E_STATUS"
        [ "$how" != moved ] || wl_msg output HEADLESS-2 position 640 0
        if [ "$how" = unplugged ]; then
            grep -q "unplugged for [1-9]" "$(e2e_logfile proxy)" || e2e_fail "the proxy told no registry of the unplug"
            kill -TERM "$(e2e_pid proxy)" && e2e_wait_exit proxy 5 || e2e_fail "the proxy did not end"
            [ "$E2E_STATUS" = 0 ] || e2e_fail "the proxy ended with status $E2E_STATUS"
        fi
    done
}
