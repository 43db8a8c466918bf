#!/usr/bin/env bash
# The platform layer reads two heads side by side from a Xinerama server (whose RandR sees
# the first head only), left to right.
# requires: platform_x11_demo
source "$(dirname "$0")/../lib.sh"
e2e_two_heads 640x480
out=$("$(e2e_bin platform_x11_demo)" --monitors) || e2e_fail "the demo failed: $out"
[ "$out" = $'monitor 0,0 640x480\nmonitor 640,0 640x480' ] || e2e_fail "monitors: $(echo "$out" | tr '\n' '|')"
e2e_pass
