#!/usr/bin/env bash
# requires: hexsav shotstat
# hexsav folds and tumbles its model in OpenGL: memory stays flat, no leak.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.bash"
e2e_xvfb 800x600
SOAK_WINDOW="Zindor"
SOAK_GL=1
soak_run hexsav "$(e2e_bin hexsav)"
e2e_pass
