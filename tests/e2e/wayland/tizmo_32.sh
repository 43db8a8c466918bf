#!/usr/bin/env bash
# requires: tizmo_32 shotstat wayland_test_client wayland_test_unplug_proxy
# tizmo_32 under a headless sway: a stereogram of its own on each output, above a fullscreen
# window; any input ends it (any move too, as on X), so does a second copy's refusal or an unplugged output.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/sway.bash"
wl_sway
# A stereogram lights most of its output.
wl_saver_cases 0 $((640 * 480 / 2)) $((800 * 600 / 2)) "$(e2e_bin tizmo_32)" /s
e2e_pass
