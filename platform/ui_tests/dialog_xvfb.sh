#!/usr/bin/env bash
# The demo's 149 x 66 dialog under Xvfb: its size in pixels, typed text and a ticked box
# reaching the model, Enter pressing the default button, Escape cancelling, a refusing
# OK keeping the dialog open behind a message box.
source "$(dirname "$0")/../../tests/e2e/lib.sh"
e2e_need xdotool
e2e_xvfb 800x600
demo="$(e2e_bin platform_dialog_demo)"

# Pixel position of a dialog-unit point inside the window.
at() { echo $((WX + $1 * 6 / 4)) $((WY + $2 * 13 / 8)); }
open_demo() {
    e2e_start "$1" "$demo" edits
    local id; id=$(e2e_wait_window "Edits demo")
    eval "$(xdotool getwindowgeometry --shell "$id")"
    WX=$X WY=$Y
    [ "$WIDTH" = 223 ] && [ "$HEIGHT" = 107 ] || e2e_fail "dialog is ${WIDTH}x${HEIGHT}, not 223x107"
}
type_into() { # du-x du-y text
    xdotool mousemove $(at "$1" "$2") click 1
    sleep 0.2
    xdotool type --delay 20 "$3"
}

open_demo ok
type_into 64 18 "12"
type_into 64 35 "3"
xdotool mousemove $(at 8 61) click 1
sleep 0.3
e2e_shot filled >/dev/null
xdotool key Return
e2e_wait_exit ok 5 || e2e_fail "Enter did not close the dialog"
out="$(e2e_logfile ok)"
for line in "text 102=12" "text 103=3" "text 104=" "checked 105=1" "result 1"; do
    grep -qx "$line" "$out" || e2e_fail "missing \"$line\" in $(tr '\n' '|' <"$out")"
done

open_demo cancel
type_into 64 18 "99"
xdotool key Escape
e2e_wait_exit cancel 5 || e2e_fail "Escape did not close the dialog"
grep -qx "result 2" "$(e2e_logfile cancel)" || e2e_fail "Escape did not answer Cancel"
! grep -q "^text" "$(e2e_logfile cancel)" || e2e_fail "Cancel ran on_ok"

open_demo refuse
type_into 64 18 "refuse"
xdotool key Return
box=$(e2e_wait_window "Edits demo" 5)
e2e_until 5 bash -c "[ \$(xdotool search --onlyvisible --name 'Edits demo' | wc -l) -ge 2 ]" \
    || e2e_fail "no message box after a refused OK"
grep -q "This value is refused" "$(e2e_logfile refuse)" || e2e_fail "message box text not on stderr"
xdotool key Return
sleep 0.5
e2e_running refuse || e2e_fail "the dialog closed although on_ok refused"
xdotool key Escape
e2e_wait_exit refuse 5 || e2e_fail "Escape did not close the dialog after the message box"
grep -qx "result 2" "$(e2e_logfile refuse)" || e2e_fail "expected Cancel after the refusal"
e2e_pass
