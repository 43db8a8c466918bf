#!/usr/bin/env bash
# requires: tizmo_32_saver reelix rlx shotstat hostwin
# Two copies started together, as XScreenSaver starts one per monitor, each in a host window
# of the same size, draw pictures of their own: their generators are seeded apart even
# within the same second.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/../reelix/common.bash"
e2e_need xdotool
e2e_xvfb 800x300
left=$(e2e_host_window 320x240)
xdotool set_window --name "e2e host left" "$left" # so that the next one is found, not this one
right=$(e2e_host_window 320x240)
[ "$right" != "$left" ] || e2e_fail "one host window for two"
xdotool windowmove --sync "$right" 400 0

# tizmo_32: the first stereogram of each, drawn a second after the start.
tizmo="$(e2e_bin tizmo_32)"
e2e_start tizmo_left "$tizmo" --window-id "$left" --delay 1 --no-name
e2e_start tizmo_right "$tizmo" --window-id "$right" --delay 1 --no-name
drawn() {   # a stereogram covers the window: neither the host's grey nor the black of the wait
    local shot
    shot=$(e2e_shot "$1" "$2")
    [ "$(e2e_shotstat count "$shot" --colour 404040)" = 0 ] && [ "$(e2e_shotstat count "$shot")" -gt $((320 * 240 / 2)) ]
}
e2e_until 10 drawn left "$left" || e2e_fail "tizmo_32 drew nothing into the left window"
e2e_until 10 drawn right "$right" || e2e_fail "tizmo_32 drew nothing into the right window"
shot=$(e2e_shot tizmo)
a=$(e2e_shot tizmo_a "$left"); b=$(e2e_shot tizmo_b "$right")
differ=$(e2e_shotstat diff "$a" "$b")
[ "$differ" -gt $((320 * 240 / 4)) ] || e2e_fail "the two stereograms are alike ($differ of 76800 pixels differ)"
kill "$(e2e_pid tizmo_left)" "$(e2e_pid tizmo_right)"

# reelix, wandering: both start in the middle of their windows, then take headings and
# turns of their own. The same seed would keep the two pictures within a few pixels of each
# other; compared on one screenshot of both windows, every tenth of a second. Copies on one
# display pass the picture to each other, and once one has handed its picture over (its
# window turns black) a single picture is left: a pair that has not drawn apart by then
# (different seeds may start on headings a few degrees apart) is started again, three
# pairs at most.
film="$E2E_TMP/solid.rlx"
reelix_test_animation "$film" 32x24 25
player="$(e2e_bin reelix)"
apart=0
for pair in 1 2 3; do
    xdotool windowunmap --sync "$left" windowmap --sync "$left"
    xdotool windowunmap --sync "$right" windowmap --sync "$right"
    e2e_start reelix_left "$player" --window-id "$left" --film "$film" --wandering
    e2e_start reelix_right "$player" --window-id "$right" --film "$film" --wandering
    both=0
    for moment in $(seq 40); do
        sleep 0.1
        shot=$(e2e_shot "reelix$pair-$moment")
        read -r x1 y1 _ <<<"$(e2e_shotstat bbox "$shot" --rect 0,0,320,240)"
        read -r x2 y2 _ <<<"$(e2e_shotstat bbox "$shot" --rect 400,0,320,240)"
        if [ "$x1" = none ] || [ "$x2" = none ]; then
            [ "$both" = 1 ] && { e2e_log "pair $pair: handed over at moment $moment, not apart"; break; }
            continue
        fi
        # The host's grey fills the whole window until the copy has drawn into it.
        [ "$(e2e_shotstat count "$shot" --colour 404040)" = 0 ] || continue
        both=1
        dx=$((x2 - 400 - x1)); dy=$((y2 - y1))
        if [ "${dx#-}" -gt 12 ] || [ "${dy#-}" -gt 12 ]; then
            e2e_log "pair $pair, moment $moment: left at $x1,$y1, right at $((x2 - 400)),$y2"
            apart=1
            break
        fi
    done
    [ "$both" = 1 ] || e2e_fail "pair $pair: no picture in both reelix windows within 4 s"
    [ "$apart" = 1 ] && break
    kill "$(e2e_pid reelix_left)" "$(e2e_pid reelix_right)"
    e2e_wait_exit reelix_left 5 && e2e_wait_exit reelix_right 5 || e2e_fail "reelix did not end on SIGTERM"
done
[ "$apart" = 1 ] || e2e_fail "the two reelix pictures travel together"
e2e_pass
