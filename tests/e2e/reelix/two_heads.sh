#!/usr/bin/env bash
# requires: reelix rlx shotstat
# Two monitors side by side are neighbours: the picture, which starts on the left head,
# crosses into the right one, and no screenshot ever shows it on both at once.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.bash"
e2e_need convert
e2e_two_heads 640x480
film="$E2E_TMP/solid.rlx"
reelix_test_animation "$film" 64x48 25
# Fast wandering: steps back to back, so the picture reaches the seam soon.
reelix_settings "$(e2e_config reelix/Reelix.ini)" "$film" Bouncing=0 Fast=1

e2e_start saver "$(e2e_bin reelix)" /s
e2e_wait_window Reelix >/dev/null
seen_left=0 crossed=0
for i in $(seq 60); do
    shot=$(e2e_shot "s$i")
    convert "$shot" -crop 640x480+0+0 +repage "$E2E_TMP/left.png"
    convert "$shot" -crop 640x480+640+0 +repage "$E2E_TMP/right.png"
    left=$(e2e_shotstat count "$E2E_TMP/left.png")
    right=$(e2e_shotstat count "$E2E_TMP/right.png")
    [ "$left" = 0 ] || [ "$right" = 0 ] || e2e_fail "shot $i shows the picture on both heads ($left and $right pixels)"
    [ "$left" -le $((72 * 56)) ] && [ "$right" -le $((72 * 56)) ] || e2e_fail "shot $i lights more than the picture"
    [ "$left" -gt 0 ] && seen_left=1
    [ "$seen_left" = 1 ] && [ "$right" -gt 0 ] && crossed=$((crossed + 1))
    # Enough seen: on the left, then on the right, a few times over.
    [ "$crossed" -ge 3 ] && [ "$i" -ge 20 ] && break
done
[ "$crossed" -gt 0 ] || e2e_fail "the picture never crossed from the left head into the right one"

e2e_running saver || e2e_fail "the saver ended by itself"
xdotool key x 2>/dev/null || true
e2e_wait_exit saver 5 || e2e_fail "still running after a key"
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
e2e_pass
