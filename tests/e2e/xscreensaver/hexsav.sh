#!/usr/bin/env bash
# requires: hexsav
# The real xscreensaver daemon runs hexsav --root as its hack, and stops it again.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.bash"
e2e_xvfb 800x600
host_run "$(e2e_bin hexsav)"
e2e_pass
