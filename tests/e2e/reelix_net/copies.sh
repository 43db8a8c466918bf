#!/usr/bin/env bash
# requires: reelix rlx shotstat hostwin
# Two copies on one display, each in a host window of its own, side by side, with network
# neighbours configured (addresses where nobody answers), as XScreenSaver runs one per
# monitor. Neither runs alone for want of the port: they meet, and the picture passes
# from one window to the other and back. When the copy that holds the port ends, the
# other takes over, and a copy started after that joins it. With root the copies run in a
# network namespace of their own, where the port is free for them to take.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/../reelix/common.bash"
e2e_xvfb 640x240
e2e_need xdotool
film="$E2E_TMP/solid.rlx"
reelix_test_animation "$film" 64x48 50
reelix_settings "$(e2e_config reelix/Reelix.ini)" "$film" Bouncing=1 Left=192.0.2.1 Right=192.0.2.2
player=$(e2e_bin reelix)
ns="" run=()
if [ "$(id -u)" = 0 ] && command -v ip >/dev/null && ip netns add "rlxC$$" 2>/dev/null; then
    ns="rlxC$$" run=(ip netns exec "rlxC$$")
    trap 'e2e_cleanup; ip netns del "$ns" 2>/dev/null || true' EXIT
fi

# host_window X: a 320x240 host window at X, 0 (named apart from the next one's).
host_window() {
    local id
    id=$(e2e_host_window 320x240)
    xdotool set_window --name "e2e host at $1" "$id"
    xdotool windowmove "$id" "$1" 0
    e2e_until 5 at_x "$id" "$1" || e2e_fail "the host window does not move to $1"
    echo "$id"
}
at_x() { xdotool getwindowgeometry "$1" | grep -q "Position: $2,0 "; }
lit() {
    local shot
    shot=$(e2e_shot "w$RANDOM" "$1")
    e2e_shotstat count "$shot"
    rm -f "$shot"
}
# shows S LEFT RIGHT: waits up to S seconds until the left and the right window show (1)
# or do not show (0) the picture (x: either).
shows() {
    local deadline=$(( $(date +%s) + $1 )) a b
    while [ "$(date +%s)" -lt "$deadline" ]; do
        a=$(lit "$left")
        b=$(lit "$right")
        if [ "$2" = x ] || { [ "$2" = 1 ] && [ "$a" -gt 0 ]; } || { [ "$2" = 0 ] && [ "$a" = 0 ]; }; then
            if [ "$3" = x ] || { [ "$3" = 1 ] && [ "$b" -gt 0 ]; } || { [ "$3" = 0 ] && [ "$b" = 0 ]; }; then
                return 0
            fi
        fi
        sleep 0.1
    done
    e2e_log "the left window lights $a pixels, the right one $b"
    return 1
}
# arrives WINDOW EDGE S: waits up to S seconds until the picture shows in the window, and
# checks that it came in at that edge (left or right) of it, where its neighbour is.
arrives() {
    local deadline=$(( $(date +%s) + $3 )) shot box x w
    while [ "$(date +%s)" -lt "$deadline" ]; do
        shot=$(e2e_shot "arrival$RANDOM" "$1")
        box=$(e2e_shotstat bbox "$shot")
        if [ "$box" != none ]; then
            read -r x _ w _ <<<"$box"
            if [ "$2" = right ]; then [ "$x" -ge 128 ]; else [ $((x + w)) -le 192 ]; fi \
                || e2e_fail "the picture came into a window at $box, not at its $2 edge"
            return 0
        fi
        rm -f "$shot"
        sleep 0.05
    done
    e2e_fail "the picture never came into the window at its $2 edge"
}
port_holder() { "${run[@]}" ss -Hulpn "sport = :15878" 2>/dev/null | grep -o 'pid=[0-9]*' | head -n1 | cut -d= -f2; }
holds() { [ "$(port_holder)" = "$(e2e_pid "$1")" ]; }
alone() { grep -q "running alone" "$(e2e_logfile "$1")"; }

left=$(host_window 0)
right=$(host_window 320)
# The right one starts first: the order is the windows', not the copies'.
e2e_start R "${run[@]}" env DISPLAY="$DISPLAY" "$player" --window-id "$right"
e2e_until 5 shows 1 x 1 || e2e_fail "the right copy draws nothing"
e2e_start L "${run[@]}" env DISPLAY="$DISPLAY" "$player" --window-id "$left"

shows 40 0 1 || e2e_fail "the picture never went over to the right window alone"
arrives "$left" right 40
shows 5 1 0 || e2e_fail "the picture stayed in the right window too"
arrives "$right" left 40
shows 5 0 1 || e2e_fail "the picture stayed in the left window too"
alone R && e2e_fail "the right copy ran alone: $(cat "$(e2e_logfile R)")"
alone L && e2e_fail "the left copy ran alone: $(cat "$(e2e_logfile L)")"
held_by_r=0
holds R && held_by_r=1
[ -n "$ns" ] && [ "$held_by_r" = 0 ] && e2e_fail "the first copy does not hold the port in a namespace of its own"

# The holder ends as a host ends it: its picture goes to the copy beside it, which takes
# the port over.
kill -TERM "$(e2e_pid R)"
e2e_wait_exit R 5 || e2e_fail "the right copy did not end on SIGTERM"
shows 10 1 x || e2e_fail "the left copy did not take the picture from the ending right one"
if [ "$held_by_r" = 1 ]; then
    e2e_until 5 holds L || e2e_fail "the left copy did not take the port over"
fi

# A new copy in a new window on the right joins the one that holds the port now.
xdotool windowkill "$right" 2>/dev/null || true
right=$(host_window 320)
e2e_start R2 "${run[@]}" env DISPLAY="$DISPLAY" "$player" --window-id "$right"
shows 40 0 1 || e2e_fail "the picture never went over to the new right window alone"
arrives "$left" right 40
shows 5 1 0 || e2e_fail "the picture stayed in the new right window too"
alone R2 && e2e_fail "the new copy ran alone: $(cat "$(e2e_logfile R2)")"
e2e_running L || e2e_fail "the left copy ended by itself"
e2e_pass
