#!/usr/bin/env bash
# requires: reelix reelix_sample shotstat
# With no animation configured the saver plays the bundled sample and says so once; a
# mouse button ends it.
source "$(dirname "$0")/../lib.sh"
e2e_xvfb 800x600
e2e_start saver "$(e2e_bin reelix)" -S
e2e_wait_window Reelix >/dev/null
a=$(e2e_wait_shot 10 a root e2e_drawn 0)
b=$(e2e_wait_shot 10 b root e2e_moved "$a" 0)
[ "$(e2e_shotstat bbox "$a")" != none ] || e2e_fail "the sample is not drawn"
[ "$(e2e_shotstat diff "$a" "$b")" -gt 0 ] || e2e_fail "the sample does not move"
log=$(e2e_logfile saver)
grep -q "no animation is configured; playing the sample animation" "$log" || e2e_fail "no reason given: $(cat "$log")"
[ "$(wc -l <"$log")" = 1 ] || e2e_fail "more than one line: $(cat "$log")"

xdotool click 1 2>/dev/null || true  # the window may be gone before the button is released
e2e_wait_exit saver 5 || e2e_fail "still running after a click"
e2e_pass
