#!/usr/bin/env bash
# requires: reelix rlx shotstat wayland_test_client wayland_test_unplug_proxy
# reelix under a headless sway: the outputs are neighbours left to right, the picture
# starts on the left one and crosses into the right one; it covers a fullscreen window and
# ends on input as on X.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/../reelix/common.bash"
source "$(dirname "$0")/sway.bash"
film="$E2E_TMP/solid.rlx"
reelix_test_animation "$film" 64x48 25
reelix_settings "$(e2e_config reelix/Reelix.ini)" "$film" Bouncing=0 Fast=1
wl_sway

e2e_start cross wl_exec "$(e2e_bin reelix)" /s
e2e_until 15 wl_covers HEADLESS-1 $((64 * 48)) || e2e_fail "no picture on the left output"
e2e_until 30 wl_covers HEADLESS-2 $((64 * 48)) || e2e_fail "the picture never crossed into the right output"
wl_key cross || e2e_fail "still running after keys"

# Black where the picture is not: only the fullscreen window's absence shows on the right.
wl_saver_cases 1 $((64 * 48)) 0 "$(e2e_bin reelix)" /s
e2e_pass
