# Shared by the hand-off tests (here and in tests/wine/reelix): two network namespaces,
# A (10.231.0.1) and B (10.231.0.2, and the third address 10.231.0.3), joined by a veth
# pair, each with an X server of its own. Source after the harness; the caller defines
# count_lit SHOT.PNG, the number of pixels lit in a screenshot.
#
#   net_setup          makes them; sets ns_a, ns_b, display_a, display_b
#   in_a / in_b CMD    runs CMD inside A or B
#   wait_state S A B   waits up to S seconds until A and B show (1) or do not show (0) the picture
#   send SRC BYTES     one datagram from SRC inside B to A's port 15878; prints answered/silent
#   across             B's offer of a picture that moves across A's screen (see there)
#   lit A|B            the pixels lit on that saver's screen

net_setup() {
    [ "$(id -u)" = 0 ] || e2e_skip "network namespaces need root"
    e2e_need ip
    e2e_need timeout
    ns_a="rlxA$$" ns_b="rlxB$$"
    trap 'e2e_cleanup; net_cleanup' EXIT
    ip netns add "$ns_a" || e2e_skip "cannot make network namespaces"
    ip netns add "$ns_b" || e2e_skip "cannot make network namespaces"
    ip link add "va$$" netns "$ns_a" type veth peer name "vb$$" netns "$ns_b" || e2e_skip "no veth pairs"
    in_a ip link set lo up
    in_b ip link set lo up
    in_a ip addr add 10.231.0.1/24 dev "va$$"
    in_b ip addr add 10.231.0.2/24 dev "vb$$"
    in_b ip addr add 10.231.0.3/24 dev "vb$$" # the third address
    in_a ip link set "va$$" up
    in_b ip link set "vb$$" up
    e2e_until 5 link_up "$ns_a" "va$$" || e2e_fail "the veth pair does not come up"
    e2e_until 5 link_up "$ns_b" "vb$$" || e2e_fail "the veth pair does not come up"
    # Started outside the namespaces (see e2e_start_xvfb): the savers and the
    # screenshots inside reach them through their socket files.
    display_a=$(e2e_start_xvfb xa-xvfb 480x360) || exit 1
    display_b=$(e2e_start_xvfb xb-xvfb 480x360) || exit 1
}
net_cleanup() {
    ip netns del "$ns_a" 2>/dev/null || true
    ip netns del "$ns_b" 2>/dev/null || true
}
in_a() { ip netns exec "$ns_a" "$@"; }
in_b() { ip netns exec "$ns_b" "$@"; }
link_up() { [ "$(ip netns exec "$1" cat "/sys/class/net/$2/operstate")" = up ]; }

lit() {
    local shot="$E2E_TMP/shot$RANDOM.png" ns="$ns_a" display="$display_a"
    [ "$1" = B ] && ns="$ns_b" display="$display_b"
    ip netns exec "$ns" env DISPLAY="$display" import -window root "$shot" 2>>"$E2E_TMP/import.log" \
        || { echo -1; return; }
    count_lit "$shot"
    rm -f "$shot"
}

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

send() {
    in_b bash -c '
        ip route replace 10.231.0.1/32 dev "$0" src "$1"
        exec 3<>/dev/udp/10.231.0.1/15878
        printf "$2" >&3
        if timeout 1 head -c1 <&3 >/dev/null 2>&1; then echo answered; else echo silent; fi
        ip route del 10.231.0.1/32 dev "$0" src "$1"
    ' "vb$$" "$1" "$2"
}
# A picture starts with a random heading, and one that sets off near the vertical may
# take a minute to reach a side (its heading changes by a few degrees at each bounce). A
# test that needs edges met soon hands A, as its neighbour B would, a picture that
# enters at its right edge heading left (the offer's heading is 180, negated on arrival).
across() {
    [ "$(send 10.231.0.2 '\x01\x00\x00\x00\xff\x7f\x00\x00\xb4\x00\x00\x00')" = answered ]
}
# The picture is on at least one of the screens. The two are looked at one after the
# other, and one that has just handed the picture on has erased it before the other
# draws it: look again for a while before taking it for lost.
somewhere() {
    local a b i
    for i in $(seq 20); do
        a=$(lit A)
        [ "$a" -gt 0 ] && return 0
        b=$(lit B)
        [ "$b" -gt 0 ] && return 0
        sleep 0.1
    done
    e2e_log "A lights $a pixels, B $b"
    return 1
}

# net_strangers_change_nothing: with A showing the picture, datagrams that must change
# nothing: a 12-byte acknowledgement from the third address and an 8-byte one from B's own
# address (either taken would hide A's picture while B has none), and an offer from the
# third address (taken, it would be answered). The same offer from the neighbour's
# address is taken and acknowledged.
net_strangers_change_nothing() {
    local ack12='\x00\x00\x00\x00\x00\x80\x00\x00\x00\x00\x00\x00'
    local ack8='\x00\x00\x00\x00\x00\x80\x00\x00'
    local offer12='\x01\x00\x00\x00\xff\x7f\x00\x00\x00\x00\x00\x00'
    local ack13='\x00\x00\x00\x00\x00\x80\x00\x00\x00\x00\x00\x00\x00'
    [ "$(send 10.231.0.3 "$ack12")" = silent ] || e2e_fail "A answered an acknowledgement from a stranger"
    somewhere || e2e_fail "A hid its picture on an acknowledgement from a stranger"
    [ "$(send 10.231.0.2 "$ack8")" = silent ] || e2e_fail "A answered 8 bytes"
    somewhere || e2e_fail "A hid its picture on an 8-byte datagram"
    [ "$(send 10.231.0.2 "$ack13")" = silent ] || e2e_fail "A answered 13 bytes"
    somewhere || e2e_fail "A hid its picture on a 13-byte datagram"
    [ "$(send 10.231.0.3 "$offer12")" = silent ] || e2e_fail "A took an offer from a stranger"
    [ "$(send 10.231.0.2 "$offer12")" = answered ] || e2e_fail "A did not answer its neighbour's offer"
}
