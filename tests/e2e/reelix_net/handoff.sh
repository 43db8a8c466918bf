#!/usr/bin/env bash
# requires: reelix rlx shotstat
# Two savers, each in its own network namespace with its own X server, joined by a veth
# pair and configured as each other's neighbours (A left of B). The picture that leaves A
# at its right edge shows up on B while A stops drawing it, and comes back the other way.
# A datagram of 8 bytes, or one from a third address, changes nothing and is not answered.
# Everything is sent inside the two namespaces, which are removed at the end.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/../reelix/common.bash"
[ "$(id -u)" = 0 ] || e2e_skip "network namespaces need root"
e2e_need ip
e2e_need timeout

ns_a="rlxA$$" ns_b="rlxB$$"
net_cleanup() {
    ip netns del "$ns_a" 2>/dev/null || true
    ip netns del "$ns_b" 2>/dev/null || true
}
trap 'e2e_cleanup; net_cleanup' EXIT
ip netns add "$ns_a" || e2e_skip "cannot make network namespaces"
ip netns add "$ns_b" || e2e_skip "cannot make network namespaces"
ip link add "va$$" netns "$ns_a" type veth peer name "vb$$" netns "$ns_b" || e2e_skip "no veth pairs"
in_a() { ip netns exec "$ns_a" "$@"; }
in_b() { ip netns exec "$ns_b" "$@"; }
in_a ip link set lo up
in_b ip link set lo up
in_a ip addr add 10.231.0.1/24 dev "va$$"
in_b ip addr add 10.231.0.2/24 dev "vb$$"
in_b ip addr add 10.231.0.3/24 dev "vb$$" # the third address
in_a ip link set "va$$" up
in_b ip link set "vb$$" up
link_up() { [ "$(ip netns exec "$1" cat "/sys/class/net/$2/operstate")" = up ]; }
e2e_until 5 link_up "$ns_a" "va$$" || e2e_fail "the veth pair does not come up"
e2e_until 5 link_up "$ns_b" "vb$$" || e2e_fail "the veth pair does not come up"

# One X server per saver, each in its own namespace.
xserver() {
    local ns="$1" name="$2" fdfile="$E2E_TMP/$2.display"
    exec {fd}>"$fdfile"
    ip netns exec "$ns" Xvfb -displayfd "$fd" -screen 0 480x360x24 -nolisten tcp -noreset >"$E2E_TMP/$name-xvfb.log" 2>&1 &
    e2e_track $!  # this runs in $(...): the harness's list must hear of it
    exec {fd}>&-
    local i
    for i in $(seq 100); do [ -s "$fdfile" ] && break; sleep 0.05; done
    [ -s "$fdfile" ] || e2e_fail "Xvfb $name did not start"
    echo ":$(head -n1 "$fdfile")"
}
display_a=$(xserver "$ns_a" xa)
display_b=$(xserver "$ns_b" xb)

film="$E2E_TMP/solid.rlx"
reelix_test_animation "$film" 64x48 50
reelix_settings "$E2E_TMP/a/reelix/Reelix.ini" "$film" Bouncing=1 Right=10.231.0.2
reelix_settings "$E2E_TMP/b/reelix/Reelix.ini" "$film" Bouncing=1 Left=10.231.0.1
player=$(e2e_bin reelix)
e2e_start A ip netns exec "$ns_a" env DISPLAY="$display_a" XDG_CONFIG_HOME="$E2E_TMP/a" "$player" /s
e2e_start B ip netns exec "$ns_b" env DISPLAY="$display_b" XDG_CONFIG_HOME="$E2E_TMP/b" "$player" /s

# X clients reach a server through its namespace's abstract socket, so look from inside
# (both servers may well have the same display number).
lit() { # lit A|B: pixels lit on that saver's screen
    local shot="$E2E_TMP/shot$RANDOM.png" ns="$ns_a" display="$display_a"
    [ "$1" = B ] && ns="$ns_b" display="$display_b"
    ip netns exec "$ns" env DISPLAY="$display" import -window root "$shot" 2>>"$E2E_TMP/import.log" \
        || { echo -1; return; }
    e2e_shotstat count "$shot"
    rm -f "$shot"
}
picture=$((64 * 48))

# wait_state SECONDS WANT_A WANT_B: until A and B show (1) or do not show (0) the picture.
wait_state() {
    local deadline=$(( $(date +%s) + $1 )) a b
    while [ "$(date +%s)" -lt "$deadline" ]; do
        a=$(lit A)
        b=$(lit B)
        if { [ "$2" = 1 ] && [ "$a" -gt 0 ]; } || { [ "$2" = 0 ] && [ "$a" = 0 ]; }; then
            if { [ "$3" = 1 ] && [ "$b" -gt 0 ]; } || { [ "$3" = 0 ] && [ "$b" = 0 ]; }; then
                return 0
            fi
        fi
        sleep 0.1
    done
    e2e_log "A lights $a pixels, B $b"
    return 1
}

e2e_until 10 in_a env DISPLAY="$display_a" xdotool search --onlyvisible --class Reelix >/dev/null || e2e_fail "A has no window"
e2e_until 10 in_b env DISPLAY="$display_b" xdotool search --onlyvisible --class Reelix >/dev/null || e2e_fail "B has no window"
wait_state 40 0 1 || e2e_fail "the picture never went from A over to B alone"
wait_state 40 1 0 || e2e_fail "the picture never came back from B to A alone"

# Now A shows the picture and B waits. Datagrams that must change nothing: a 12-byte
# acknowledgement from the third address and an 8-byte one from B's own address (either
# taken would hide A's picture while B has none), and an offer from the third address
# (taken, it would be answered).
send() { # send SOURCE BYTES: one datagram from B's namespace to A; prints whether A answered
    in_b bash -c '
        ip route replace 10.231.0.1/32 dev "$0" src "$1"
        exec 3<>/dev/udp/10.231.0.1/15878
        printf "$2" >&3
        if timeout 1 head -c1 <&3 >/dev/null 2>&1; then echo answered; else echo silent; fi
        ip route del 10.231.0.1/32 dev "$0" src "$1"
    ' "vb$$" "$1" "$2"
}
somewhere() { # the picture is on at least one of the screens
    [ "$(lit A)" -gt 0 ] || [ "$(lit B)" -gt 0 ]
}
ack12='\x00\x00\x00\x00\x00\x80\x00\x00\x00\x00\x00\x00'
ack8='\x00\x00\x00\x00\x00\x80\x00\x00'
offer12='\x01\x00\x00\x00\xff\x7f\x00\x00\x00\x00\x00\x00'
[ "$(send 10.231.0.3 "$ack12")" = silent ] || e2e_fail "A answered an acknowledgement from a stranger"
somewhere || e2e_fail "A hid its picture on an acknowledgement from a stranger"
[ "$(send 10.231.0.2 "$ack8")" = silent ] || e2e_fail "A answered 8 bytes"
somewhere || e2e_fail "A hid its picture on an 8-byte datagram"
[ "$(send 10.231.0.3 "$offer12")" = silent ] || e2e_fail "A took an offer from a stranger"
# The same offer from the neighbour's address is taken and acknowledged.
[ "$(send 10.231.0.2 "$offer12")" = answered ] || e2e_fail "A did not answer its neighbour's offer"

e2e_running A || e2e_fail "A ended by itself"
e2e_running B || e2e_fail "B ended by itself"

# A saver that is ended (as a host ends it, with SIGTERM) leaves the picture to B.
kill -TERM "$(e2e_pid A)"
e2e_wait_exit A 5 || e2e_fail "A did not end on SIGTERM"
[ "$E2E_STATUS" = 0 ] || e2e_fail "A's exit status $E2E_STATUS"
for i in $(seq 25); do [ "$(lit B)" -gt 0 ] && break; sleep 0.2; done
[ "$(lit B)" -gt 0 ] || e2e_fail "B did not take the picture over from the ending A"
e2e_pass
