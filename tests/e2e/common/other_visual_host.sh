#!/usr/bin/env bash
# requires: tizmo_32_saver kvsave hexsav reelix rlx shotstat hostwin
# A host's window of another visual than the screen's (a 32-bit ARGB preview pane, as
# toolkits make): every saver draws into it, by --window-id and by /p where it has it, and
# keeps running.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/../reelix/common.bash"
export LIBGL_ALWAYS_SOFTWARE=1
e2e_xvfb 800x600
printf '[Settings]\nDelay=0\nName=0\n' >"$(mkdir -p "$(dirname "$(e2e_config tizmo_32/tizmoscr.ini)")" && e2e_config tizmo_32/tizmoscr.ini)"
film="$E2E_TMP/film.rlx"
reelix_test_animation "$film" 32x24 10
reelix_settings "$(e2e_config reelix/Reelix.ini)" "$film"
host=$(e2e_host_window 320x240 argb)
[ "$(xwininfo -id "$host" | awk '/Depth:/ {print $2}')" = 32 ] || e2e_fail "the host window is not of the 32-bit visual"

# The saver has drawn over the host's own grey, and a picture shows (not only black).
covered() {
    local shot; shot="$(e2e_shot "$1")"
    [ "$(e2e_shotstat count "$shot" --rect 0,0,320,240 --colour 404040)" -lt 500 ] \
        && [ "$(e2e_shotstat count "$shot" --rect 0,0,320,240)" -ge 500 ]
}

n=0
for row in "tizmo_32 --window-id /p" "kvsave-sample --window-id /p" "hexsav --window-id /p" "reelix --window-id /p"; do
    read -r program switches <<<"$row"
    for switch in $switches; do
        n=$((n + 1))
        e2e_start "saver$n" "$(e2e_bin "$program")" "$switch" "$host"
        e2e_until 10 covered "shot$n" || { cat "$(e2e_logfile "saver$n")" >&2; e2e_fail "$program $switch drew nothing into the ARGB host window"; }
        e2e_running "saver$n" || e2e_fail "$program $switch ended: $(cat "$(e2e_logfile "saver$n")")"
        kill "$(e2e_pid "saver$n")"
        e2e_wait_exit "saver$n" 5 || e2e_fail "$program $switch did not end on SIGTERM"
        # The host shows its own grey again before the next saver.
        xdotool windowunmap --sync "$host"; xdotool windowmap --sync "$host"
    done
done
e2e_pass
