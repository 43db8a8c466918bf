#!/usr/bin/env bash
# requires: tizmo_32_saver shotstat
# tizmo_32 draws a new stereogram every second for the whole run: memory stays flat, no leak.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.bash"
e2e_xvfb 800x600
mkdir -p "$(dirname "$(e2e_config tizmo_32/tizmoscr.ini)")"
printf '[Settings]\nDelay=1\nName=1\n' >"$(e2e_config tizmo_32/tizmoscr.ini)"
SOAK_WINDOW="ScreenSaver.TZMSAV32"
soak_run tizmo_32 "$(e2e_bin tizmo_32)"
e2e_pass
