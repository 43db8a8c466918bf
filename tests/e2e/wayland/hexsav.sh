#!/usr/bin/env bash
# requires: hexsav shotstat wayland_test_client wayland_test_unplug_proxy
# hexsav under a headless sway: a model of its own on each output, drawn with EGL, above a
# fullscreen window; it ends on a key, a button, a real move, a refused second copy and a
# change of the outputs.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/sway.bash"
wl_sway
# The tumbling model lights a part of its black output.
wl_saver_cases 0 500 500 "$(e2e_bin hexsav)" /s
e2e_pass
