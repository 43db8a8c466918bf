#!/usr/bin/env bash
# requires: tizmo_32_saver kvsave hexsav reelix
# Each saver's settings dialog opens with the keyboard focus, wherever the pointer is: the
# keys reach it without a click first. The focus starts on the first control that takes it
# (tizmo_32's OK button) and Tab goes through the rest in order: OK, Cancel, Credits, Delay.
source "$(dirname "$0")/../lib.sh"
e2e_need xdotool
e2e_xvfb 800x600

# program  dialog title
cases=(
    "tizmo_32       ^TIZMO Screen Saver$"
    "hexsav         ^Options for Zindor"
    "kvsave-sample  ^Configuration$"
    "reelix         ^Reelix configuration$"
)
n=0
for row in "${cases[@]}"; do
    read -r program title <<<"$row"
    n=$((n + 1))
    xdotool mousemove 0 0 # over no dialog
    e2e_start "dialog$n" "$(e2e_bin "$program")" /c
    win=$(e2e_wait_window "$title" 10)
    focused=""
    for i in $(seq 20); do
        focused=$(xdotool getwindowfocus 2>/dev/null || true)
        [ "$focused" = "$win" ] && break
        sleep 0.1
    done
    [ "$focused" = "$win" ] || e2e_fail "$program's dialog opened without the keyboard focus (it is on ${focused:-nothing})"
    if [ "$program" = tizmo_32 ]; then
        xdotool key Tab Tab Tab ctrl+a
        xdotool type --delay 20 "7"
        xdotool key Return
        e2e_wait_exit "dialog$n" 5 || e2e_fail "Return typed without a click did not close the dialog"
        grep -qx "Delay=7" "$(e2e_config tizmo_32/tizmoscr.ini)" \
            || e2e_fail "what was typed did not reach the first field: $(tr '\n' '|' <"$(e2e_config tizmo_32/tizmoscr.ini)")"
    else
        xdotool key Escape
        e2e_wait_exit "dialog$n" 5 || e2e_fail "Escape typed without a click did not close $program's dialog"
    fi
done
e2e_pass
