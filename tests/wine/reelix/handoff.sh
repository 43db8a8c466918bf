#!/usr/bin/env bash
# requires: reelix
# Two reelix.scr under Wine, each in its own network namespace with its own X server and
# Wine prefix, configured as each other's neighbours (A left of B) and playing the sample
# they carry: the picture that leaves A at its right edge shows up on B while A stops
# drawing it, and comes back the other way. Datagrams of 8 or 13 bytes, or from a third
# address, change nothing and get no answer. Everything is sent inside the two
# namespaces, which are removed at the end.
source "$(dirname "$0")/../lib.sh"
source "$E2E_SOURCE_DIR/tests/e2e/reelix/common.bash"
source "$E2E_SOURCE_DIR/tests/e2e/reelix_net/net.bash"
count_lit() { wine_lit "$1"; }
net_setup
wine_prefix_at "$E2E_TMP/pa"
wine_prefix_at "$E2E_TMP/pb"
trap 'wine_end; e2e_cleanup; net_cleanup' EXIT

reelix_settings "$(wine_appdata "$E2E_TMP/pa")/reelix/Reelix.ini" "" Bouncing=1 Right=10.231.0.2
reelix_settings "$(wine_appdata "$E2E_TMP/pb")/reelix/Reelix.ini" "" Bouncing=1 Left=10.231.0.1
saver="$E2E_BUILD_DIR/bin/reelix.scr"
e2e_start A ip netns exec "$ns_a" env DISPLAY="$display_a" WINEPREFIX="$E2E_TMP/pa" "$WINE" "$saver" /s
e2e_start B ip netns exec "$ns_b" env DISPLAY="$display_b" WINEPREFIX="$E2E_TMP/pb" "$WINE" "$saver" /s

e2e_until 30 in_a env DISPLAY="$display_a" xdotool search --onlyvisible --class reelix.scr >/dev/null || e2e_fail "A has no window"
e2e_until 30 in_b env DISPLAY="$display_b" xdotool search --onlyvisible --class reelix.scr >/dev/null || e2e_fail "B has no window"
wait_state 60 0 1 || e2e_fail "the picture never went from A over to B alone"
wait_state 60 1 0 || e2e_fail "the picture never came back from B to A alone"

# Now A shows the picture and B waits.
net_strangers_change_nothing
e2e_running A || e2e_fail "A ended by itself"
e2e_running B || e2e_fail "B ended by itself"
e2e_pass
