#!/usr/bin/env bash
# requires: kvsave shotstat wayland_test_client wayland_test_unplug_proxy
# kvsave under a headless sway: one scene per output, above a fullscreen window; a key, a
# button or a move past the threshold ends it, a 1-pixel move does not.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/sway.bash"
wl_sway
wl_saver_cases 1 $((640 * 480 / 2)) $((800 * 600 / 2)) "$(e2e_bin kvsave-sample)" /s
e2e_pass
