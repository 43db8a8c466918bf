#!/usr/bin/env bash
# requires: hexsav shotstat hostwin
# /p ID draws inside the given window and leaves the rest of the screen alone, and ends
# with that window; a bad id ends at once.
source "$(dirname "$0")/../lib.sh"
export LIBGL_ALWAYS_SOFTWARE=1
e2e_xvfb 800x600
host=$(e2e_host_window 320x240)
saver=$(e2e_bin hexsav)
e2e_start preview "$saver" /p "$host"
shot=$(e2e_wait_shot 10 inside "$host" e2e_colourful 4) # the host window alone is one grey
e2e_running preview || e2e_fail "the preview ended"
drawn=$(e2e_shotstat count "$shot")
[ "$drawn" -gt 100 ] || e2e_fail "nothing drawn in the preview ($drawn pixels)"
outside=$(e2e_shotstat count "$(e2e_shot screen)" --rect 400,300,400,300)
[ "$outside" = 0 ] || e2e_fail "drawn outside the preview window ($outside pixels)"

# the preview lives as long as the host's window
xdotool windowkill "$host"
e2e_wait_exit preview 5 || e2e_fail "the preview outlived its host window"
[ "$E2E_STATUS" = 0 ] || e2e_fail "the preview ended with status $E2E_STATUS"

status=0
"$saver" /p 0x7ffffff 2>"$E2E_TMP/bad.err" || status=$?
[ "$status" != 0 ] || e2e_fail "a window id that names no window was accepted"
status=0
"$saver" /p 2>/dev/null || status=$?
[ "$status" != 0 ] || e2e_fail "/p without an id was accepted"
e2e_pass
