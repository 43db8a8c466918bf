#!/usr/bin/env bash
# requires: tizmo_32 shotstat wayland_test_client
# On an output of scale 2 the saver draws at the output's own pixels: its buffers are twice
# the logical size (800x600 for 400x300) with buffer scale 2, so the stereogram is sharp,
# not a 400x300 picture the compositor blows up.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/sway.bash"
e2e_need convert
wl_sway 2
e2e_start saver wl_exec env WAYLAND_DEBUG=1 "$(e2e_bin tizmo_32)" /s
e2e_until 30 wl_covers HEADLESS-2 0 || e2e_fail "nothing over the scaled output"
log=$(e2e_logfile saver)
grep -q 'create_buffer(.*, 800, 600, 3200, ' "$log" || e2e_fail "no 800x600 buffer for the scaled output"
grep -q 'set_buffer_scale(2)' "$log" || e2e_fail "the buffer scale is not 2"
grep -q 'create_buffer(.*, 400, 300, ' "$log" && e2e_fail "a buffer at the logical size"
# A picture blown up from 400x300 has every pixel twice: halving and doubling it changes
# nothing. A shot of a whole stereogram (not its "Loading" notice) must change: in a
# sharp one of the smoothest texture a sixth of the pixels do.
sharp() {
    local shot; shot=$(wl_shot "scaled-$RANDOM" HEADLESS-2) || return 1
    [ "$(e2e_shotstat size "$shot")" = "800 600" ] || e2e_fail "the screenshot is $(e2e_shotstat size "$shot")"
    [ "$(e2e_shotstat count "$shot")" -ge $((800 * 600 / 2)) ] || return 1
    convert "$shot" -sample 50% -sample 200% "$E2E_TMP/blown.png"
    [ "$(e2e_shotstat diff "$shot" "$E2E_TMP/blown.png")" -gt $((800 * 600 / 20)) ] || e2e_fail "the stereogram is blown up, not sharp"
}
# Two whole stereograms take a few seconds alone, much longer beside a full parallel suite.
e2e_until 90 sharp || e2e_fail "no whole stereogram on the scaled output"
wl_key saver || e2e_fail "still running after keys"
e2e_pass
