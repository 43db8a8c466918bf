#!/usr/bin/env bash
# kvsave.scr, the player without a scene: /s reports in a message box that it cannot read
# one, and ends with a non-zero status once the box is closed.
source "$(dirname "$0")/../lib.sh"
wine_shared
wine_start bare "$(e2e_bin kvsave.scr)" /s
wine_keys kvsave Return
wine_wait_gone bare
[ "$E2E_STATUS" != 0 ] || e2e_fail "exit status 0 without a scene"
grep -qi "scene" "$(e2e_logfile bare)" || e2e_fail "the report does not name the scene"
e2e_pass
