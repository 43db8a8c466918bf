#!/usr/bin/env bash
# requires: tizmo_32_saver kvsave hexsav reelix rlx
# X sends no move when a full-screen saver's window appears, so each saver takes the
# pointer's place at that moment as the first one: the user's own first move already
# counts. A move within a saver's own tolerance keeps it; one beyond ends it.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/../reelix/common.bash"
export LIBGL_ALWAYS_SOFTWARE=1
e2e_xvfb 800x600
film="$E2E_TMP/film.rlx"
reelix_test_animation "$film" 32x24 10
reelix_settings "$(e2e_config reelix/Reelix.ini)" "$film"

# program  window  kept-move  ending-move (from 400,300; "-" for none)
cases=(
    "tizmo_32       ScreenSaver.TZMSAV32  -        401,300"
    "hexsav         Zindor                -        400,301"
    "kvsave-sample  Screen.Saver          405,305  406,300"
    "reelix         Reelix                402,301  402,302"
)
n=0
for row in "${cases[@]}"; do
    read -r program window kept ending <<<"$row"
    n=$((n + 1))
    xdotool mousemove 400 300
    e2e_start "saver$n" "$(e2e_bin "$program")" /s
    e2e_wait_window "$window" 10 >/dev/null
    sleep 1
    if [ "$kept" != - ]; then
        xdotool mousemove "${kept%,*}" "${kept#*,}"
        sleep 0.8
        e2e_running "saver$n" || e2e_fail "$program ended on its first move, to $kept, within its tolerance"
    fi
    xdotool mousemove "${ending%,*}" "${ending#*,}"
    e2e_wait_exit "saver$n" 5 || e2e_fail "$program kept running after its first move beyond its tolerance, to $ending"
done
e2e_pass
