#!/usr/bin/env bash
# requires: reelix tizmo_32_saver
# A window of another program that takes the foreground ends a full-screen saver, as it
# does every Windows saver: the keys would go to that program under the saver's picture.
source "$(dirname "$0")/../lib.sh"
wine_shared
n=0
for saver in reelix.scr tizmo_32.scr; do
    n=$((n + 1))
    wine_start "saver$n" "$(e2e_bin "$saver")" /s
    shown() { [ "$(wine_lit "$(e2e_shot "frame$n")")" -gt 100 ]; }
    e2e_until 30 shown || e2e_fail "$saver /s shows nothing"
    sleep 0.5
    e2e_running "saver$n" || e2e_fail "$saver ended by itself: $(head -c 300 "$(e2e_logfile "saver$n")")"
    wine_start "other$n" "$WINE_PROBE" host "Z:$E2E_TMP/other$n.stop"
    e2e_wait_exit "saver$n" 10 || e2e_fail "$saver still runs with another window in the foreground"
    touch "$E2E_TMP/other$n.stop"
    wine_wait_gone "other$n"
done
e2e_pass
