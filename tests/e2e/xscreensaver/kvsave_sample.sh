#!/usr/bin/env bash
# requires: kvsave_sample
# The real xscreensaver daemon runs kvsave-sample --root as its hack, and stops it again.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.bash"
e2e_xvfb 800x600
host_run "$(e2e_bin kvsave-sample)"
e2e_pass
