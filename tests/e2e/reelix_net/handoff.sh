#!/usr/bin/env bash
# requires: reelix rlx shotstat
# Two savers, each in its own network namespace with its own X server, joined by a veth
# pair and configured as each other's neighbours (A left of B). The picture that leaves A
# at its right edge shows up on B while A stops drawing it, and comes back the other way.
# A datagram of 8 or 13 bytes, or one from a third address, changes nothing and is not answered.
# Everything is sent inside the two namespaces, which are removed at the end.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/../reelix/common.bash"
source "$(dirname "$0")/net.bash"
count_lit() { e2e_shotstat count "$1"; }
net_setup

film="$E2E_TMP/solid.rlx"
reelix_test_animation "$film" 64x48 50
reelix_settings "$E2E_TMP/a/reelix/Reelix.ini" "$film" Bouncing=1 Right=10.231.0.2
reelix_settings "$E2E_TMP/b/reelix/Reelix.ini" "$film" Bouncing=1 Left=10.231.0.1
player=$(e2e_bin reelix)
e2e_start A ip netns exec "$ns_a" env DISPLAY="$display_a" XDG_CONFIG_HOME="$E2E_TMP/a" "$player" /s
e2e_start B ip netns exec "$ns_b" env DISPLAY="$display_b" XDG_CONFIG_HOME="$E2E_TMP/b" "$player" /s

e2e_until 10 in_a env DISPLAY="$display_a" xdotool search --onlyvisible --class Reelix >/dev/null || e2e_fail "A has no window"
e2e_until 10 in_b env DISPLAY="$display_b" xdotool search --onlyvisible --class Reelix >/dev/null || e2e_fail "B has no window"
# A's picture moves across (an offer forged from B's address), so that it meets its
# right edge soon; the picture handed on keeps that heading.
e2e_until 5 across || e2e_fail "A did not answer an offer from B's address"
wait_state 40 0 1 || e2e_fail "the picture never went from A over to B alone"
wait_state 40 1 0 || e2e_fail "the picture never came back from B to A alone"

# Now A shows the picture and B waits.
net_strangers_change_nothing

e2e_running A || e2e_fail "A ended by itself"
e2e_running B || e2e_fail "B ended by itself"

# A saver that is ended (as a host ends it, with SIGTERM) leaves the picture to B.
kill -TERM "$(e2e_pid A)"
e2e_wait_exit A 5 || e2e_fail "A did not end on SIGTERM"
[ "$E2E_STATUS" = 143 ] || e2e_fail "A's exit status $E2E_STATUS (143: ended by the signal)"
for i in $(seq 25); do [ "$(lit B)" -gt 0 ] && break; sleep 0.2; done
[ "$(lit B)" -gt 0 ] || e2e_fail "B did not take the picture over from the ending A"
e2e_pass
