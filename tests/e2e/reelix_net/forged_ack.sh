#!/usr/bin/env bash
# requires: reelix rlx shotstat udplog
# A saver whose right neighbour (B's address) runs no saver: a stand-in there only logs
# the offers it gets. Acknowledgements forged from B's address hide nothing unless they
# answer the offer still outstanding: one that repeats no offer, and one that repeats an
# offer long past, leave the picture; the answer to the latest offer takes it away, and
# B's offer brings it back. The picture moves across from the start (B's offer too), so
# that it meets the right edge every few seconds.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/../reelix/common.bash"
source "$(dirname "$0")/net.bash"
count_lit() { e2e_shotstat count "$1"; }
net_setup

film="$E2E_TMP/solid.rlx"
reelix_test_animation "$film" 320x48 25 # wide: it meets the side edges often
reelix_settings "$E2E_TMP/a/reelix/Reelix.ini" "$film" Bouncing=1 Right=10.231.0.2
offers="$E2E_TMP/offers.txt"
: >"$offers"
e2e_start fake ip netns exec "$ns_b" "$E2E_BUILD_DIR/tests/udplog" 10.231.0.2 15878 "$offers"
e2e_start A ip netns exec "$ns_a" env DISPLAY="$display_a" XDG_CONFIG_HOME="$E2E_TMP/a" "$(e2e_bin reelix)" /s
e2e_until 10 in_a env DISPLAY="$display_a" xdotool search --onlyvisible --class Reelix >/dev/null || e2e_fail "A has no window"
e2e_until 5 across || e2e_fail "A did not answer B's offer"
e2e_until 20 test -s "$offers" || e2e_fail "A offers its picture to nobody"

# The datagram that answers an offer line ("01 00 00 00 ..."): kind 0, then its fields.
ack_of() { echo "$1" | awk '{ printf "\\x00\\x00\\x00\\x00"; for (i = 5; i <= 12; i++) printf "\\x%s", $i }'; }
offer_count() { wc -l <"$offers"; }
offers_beyond() { [ "$(offer_count)" -gt "$1" ]; }
shown() { [ "$(lit A)" -gt 0 ]; }
hidden() { [ "$(lit A)" = 0 ]; }
stays() {
    local i
    for i in $(seq 10); do shown || e2e_fail "$1"; sleep 0.1; done
}

shown || e2e_fail "A does not show its picture"
[ "$(send 10.231.0.2 '\x00\x00\x00\x00\xff\xff\xff\x7f\x39\x30\x00\x00')" = silent ] || e2e_fail "A answered an acknowledgement"
stays "A hid its picture on an acknowledgement of no offer it made"

old=$(tail -n1 "$offers")
sleep 3.5 # beyond the life of any offer
[ "$(send 10.231.0.2 "$(ack_of "$old")")" = silent ] || e2e_fail "A answered an acknowledgement"
stays "A hid its picture on the answer to an offer long past"

# The answer to the latest offer, sent as soon as it comes, still takes the picture away.
# A picture that slides along the edge may offer again at once, before the answer comes,
# which then answers an older offer and rightly counts for nothing: answer the next one.
answered=0
for try in 1 2 3 4 5; do
    n=$(offer_count)
    e2e_until 30 offers_beyond "$n" || e2e_fail "A made no new offer"
    send 10.231.0.2 "$(ack_of "$(tail -n1 "$offers")")" >/dev/null
    if e2e_until 2 hidden; then answered=1; break; fi
    e2e_log "try $try: A offered again before the answer came"
done
[ "$answered" = 1 ] || e2e_fail "A kept its picture on the answer to its latest offer"
across || e2e_fail "A did not answer B's offer"
e2e_until 5 shown || e2e_fail "the picture did not come back with B's offer"
e2e_running A || e2e_fail "A ended by itself"
e2e_pass
