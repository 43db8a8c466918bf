#!/usr/bin/env bash
# requires: kvsave_sample shotstat
# The sample scene plays at full speed, paced by kvsave's timer thread: memory stays flat,
# no leak, and the timer thread is stopped and joined at the end.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.bash"
e2e_xvfb 800x600
SOAK_WINDOW="Screen Saver"
soak_run kvsave "$(e2e_bin kvsave-sample)"
e2e_pass
