#!/usr/bin/env bash
# requires: reelix rlx shotstat
# An animation of 5 s a frame is on screen as soon as the window is: the window's first
# exposure shows the frame where it stands instead of black until the next step.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.bash"
e2e_xvfb 480x360
film="$E2E_TMP/slow.rlx"
reelix_test_animation "$film" 64x48 1
"$(e2e_bin rlx)" create -o "$film" --interval 5000 "$E2E_TMP"/frames.*/a.png >/dev/null || e2e_fail "rlx create failed"
reelix_settings "$(e2e_config reelix/Reelix.ini)" "$film" Bouncing=1
e2e_start saver "$(e2e_bin reelix)" /s
e2e_wait_window Reelix >/dev/null
lit() { [ "$(e2e_shotstat count "$(e2e_shot now)")" = $((64 * 48)) ]; }
e2e_until 3 lit || e2e_fail "no picture within 3 s of the window, $(e2e_shotstat count "$(e2e_shot last)") pixels lit"
e2e_pass
