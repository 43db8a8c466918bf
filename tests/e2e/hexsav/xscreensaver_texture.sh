#!/usr/bin/env bash
# requires: hexsav shotstat hostwin
# Under XScreenSaver the screen is already blanked when the hack starts; a textured
# hexsav --root still shows the desktop as it was (the grey of a window at the top left),
# from the screenshot the host keeps on its window.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/../xscreensaver/common.bash"
export LIBGL_ALWAYS_SOFTWARE=1
e2e_xvfb 800x600
# Only the hexsav of this test's display: others of the same build may run beside it.
host_saver_pids() {
    local pid
    for pid in $(pgrep -f -x "$HOST_BIN $HOST_ARGS" 2>/dev/null); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -Eqx "DISPLAY=$DISPLAY(\.[0-9]+)?" && echo "$pid"
    done
    true
}
e2e_host_window 400x400 >/dev/null   # grey 0x404040 at the top left
# The stored options are not read under XScreenSaver: the entry carries them, as the
# Settings panel writes them.
host_start "$(e2e_bin hexsav)" --surface texture --no-shadow
as_host xscreensaver-command -activate >/dev/null || e2e_fail "xscreensaver-command -activate failed"
e2e_until 15 host_saver_up || e2e_fail "xscreensaver did not start hexsav"
textured() {
    local shot grey drawn
    shot=$(e2e_shot textured)
    grey=$(e2e_shotstat count "$shot" --colour 404040/1)
    drawn=$(e2e_shotstat count "$shot")
    [ "$grey" -gt 300 ] && [ $((grey * 10)) -gt $((drawn * 9)) ]
}
e2e_until 10 textured || e2e_fail "the desktop's grey is not on the model: \
$(e2e_shotstat count "$E2E_TMP/textured.png" --colour 404040/1) of $(e2e_shotstat count "$E2E_TMP/textured.png") pixels"
host_unblank || e2e_fail "hexsav still runs after a key press"
e2e_pass
