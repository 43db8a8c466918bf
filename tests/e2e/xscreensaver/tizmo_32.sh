#!/usr/bin/env bash
# requires: tizmo_32_saver
# The real xscreensaver daemon runs tizmo_32 --root as its hack, and stops it again.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.bash"
e2e_xvfb 800x600
host_run "$(e2e_bin tizmo_32)"
e2e_pass
