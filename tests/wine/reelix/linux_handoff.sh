#!/usr/bin/env bash
# requires: reelix
# The Linux reelix (A, from the Linux build the Windows one was made with) and reelix.scr
# under Wine (B), each in its own network namespace, hand the picture to each other both
# ways: the two speak one protocol.
source "$(dirname "$0")/../lib.sh"
source "$E2E_SOURCE_DIR/tests/e2e/reelix/common.bash"
source "$E2E_SOURCE_DIR/tests/e2e/reelix_net/net.bash"
host_build=$(sed -n 's/^SAVERS_HOST_BUILD:PATH=//p' "$E2E_BUILD_DIR/CMakeCache.txt")
linux_reelix="$host_build/bin/reelix"
[ -x "$linux_reelix" ] || e2e_skip "no Linux reelix in $host_build (scripts/build-windows builds one)"
count_lit() { wine_lit "$1"; }
net_setup
wine_prefix_at "$E2E_TMP/pb"
trap 'wine_end; e2e_cleanup; net_cleanup' EXIT

reelix_settings "$E2E_TMP/a/reelix/Reelix.ini" "" Bouncing=1 Right=10.231.0.2
reelix_settings "$(wine_appdata "$E2E_TMP/pb")/reelix/Reelix.ini" "" Bouncing=1 Left=10.231.0.1
e2e_start A ip netns exec "$ns_a" env DISPLAY="$display_a" XDG_CONFIG_HOME="$E2E_TMP/a" "$linux_reelix" /s
e2e_start B ip netns exec "$ns_b" env DISPLAY="$display_b" WINEPREFIX="$E2E_TMP/pb" "$WINE" \
    "$E2E_BUILD_DIR/bin/reelix.scr" /s

e2e_until 10 in_a env DISPLAY="$display_a" xdotool search --onlyvisible --class Reelix >/dev/null || e2e_fail "A has no window"
e2e_until 30 in_b env DISPLAY="$display_b" xdotool search --onlyvisible --class reelix.scr >/dev/null || e2e_fail "B has no window"
wait_state 60 0 1 || e2e_fail "the picture never went from Linux over to Windows alone"
wait_state 60 1 0 || e2e_fail "the picture never came back from Windows to Linux alone"
e2e_running A || e2e_fail "A ended by itself"
e2e_running B || e2e_fail "B ended by itself"
e2e_pass
