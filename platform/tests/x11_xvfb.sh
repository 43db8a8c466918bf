#!/usr/bin/env bash
# The X11 backend under Xvfb with the demo program: the full-screen window covers the
# screen and stays on top, takes input (move, buttons, keys with Alt) and reports a real
# loss of focus; a child follows its host window and ends with it; a bad window id is a
# clear error; the single-instance claim, the screen capture and the pointer warp.
source "$(dirname "$0")/../../tests/e2e/lib.sh"
e2e_need xdotool
e2e_need identify
e2e_xvfb 800x600
demo="$(e2e_bin platform_x11_demo)"
log() { cat "$(e2e_logfile "$1")"; }
has() { grep -q -- "$2" "$(e2e_logfile "$1")"; }
wait_line() { e2e_until "${3:-5}" has "$1" "$2" || e2e_fail "$1: no \"$2\" in: $(log "$1" | tr '\n' '|')"; }
# The colour of one screen pixel as rrggbb.
pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6 | tr 'A-F' 'a-f'; }

# --- full screen
e2e_start full "$demo" --claim platform-test --warp 123,45
wait_line full "^Expose 0,0 800x600"
has full "^claim platform-test held" || e2e_fail "first claim not held"
has full "^pointer 123,45" || e2e_fail "warp: $(log full | grep pointer)"
shot=$(e2e_shot full)
# The picture's top-left quarter, and its mirrored copy: the arrow points left there.
[ "$(pixel "$shot" 200 150)" = ff00fc ] || e2e_fail "no picture at 200,150: $(pixel "$shot" 200 150)"
[ "$(pixel "$shot" 790 450)" = 34cbd0 ] || e2e_fail "mirrored copy wrong at 790,450: $(pixel "$shot" 790 450)"
[ "$(pixel "$shot" 600 100)" = 000000 ] || e2e_fail "not black at 600,100"

# A second instance finds the claim taken; its capture sees the saver's picture.
e2e_start second "$demo" --claim platform-test --capture "$E2E_TMP/capture.png"
e2e_wait_exit second 5 || e2e_fail "second instance did not exit"
[ "$E2E_STATUS" = 3 ] || e2e_fail "second instance exit $E2E_STATUS, not 3: $(log second)"

xdotool mousemove 300 200; sleep 0.2
xdotool click 1; xdotool click 3
xdotool key a; xdotool key alt+x
wait_line full "^MouseMove 300,200 screen 300,200"
wait_line full "^ButtonDown 300,200 screen 300,200 button 1"
wait_line full "^ButtonUp 300,200 screen 300,200 button 3"
wait_line full "^KeyDown keysym 0x61 alt 0"
wait_line full "^KeyDown keysym 0xffe9 alt 1"    # Alt itself
wait_line full "^KeyDown keysym 0x78 alt 1"
has full "^Deactivate" && e2e_fail "Deactivate without a focus change"

# Another window appears: the saver stays on top; it takes the focus: Deactivate.
e2e_start other "$demo" --window
wait_line other "^window "
other=$(log other | awk '/^window/ {print $2; exit}')
sleep 0.5
shot=$(e2e_shot covered)
[ "$(pixel "$shot" 790 450)" = 34cbd0 ] || e2e_fail "the full-screen window was covered"
xdotool windowfocus "$other"
wait_line full "^Deactivate"
xdotool key Escape
# The keyboard is still grabbed by the saver.
e2e_wait_exit full 5 || e2e_fail "Escape did not end the full-screen demo"
[ "$E2E_STATUS" = 0 ] || e2e_fail "full-screen demo exit $E2E_STATUS"
kill "$(e2e_pid other)"

identify -format "%wx%h" "$E2E_TMP/capture.png" | grep -qx 256x256 || e2e_fail "capture is not 256 x 256"
[ "$(pixel "$E2E_TMP/capture.png" 100 50)" != 000000 ] || e2e_fail "capture shows nothing"

# --- child of a host window: its size, following a resize, ending with the host
host=$(e2e_host_window 320x240)
e2e_start child "$demo" --window-id "$host"
wait_line child "^window 0x[0-9a-f]* 320x240"
xdotool windowsize "$host" 200 150
wait_line child "^Resize 200x150"
xdotool mousemove 10 10 click 1
sleep 0.3
has child "^ButtonDown" && e2e_fail "the child took the host's input"
shot=$(e2e_shot child)
[ "$(pixel "$shot" 50 30)" = ff00fc ] || e2e_fail "child did not draw: $(pixel "$shot" 50 30)"
xdotool windowkill "$host"
e2e_wait_exit child 5 || e2e_fail "the child did not end with its host"
has child "^Close" || e2e_fail "no Close when the host went"

# --- --root into $XSCREENSAVER_WINDOW
host=$(e2e_host_window 160x120)
XSCREENSAVER_WINDOW=$host e2e_start root "$demo" --root --seconds 1
wait_line root "^window 0x[0-9a-f]* 160x120"
e2e_wait_exit root 5 || e2e_fail "--seconds did not close"

# --- errors
e2e_start bad "$demo" --window-id 0x12345
e2e_wait_exit bad 5 || e2e_fail "bad id hangs"
[ "$E2E_STATUS" = 1 ] || e2e_fail "bad id exit $E2E_STATUS"
has bad "window 0x12345 does not exist" || e2e_fail "bad id message: $(log bad)"
e2e_start badarg "$demo" --window-id
e2e_wait_exit badarg 5 && [ "$E2E_STATUS" = 2 ] || e2e_fail "missing id not refused"

# --- normal window with an OpenGL visual; closing it from outside
e2e_start normal "$demo" --window --gl
id=$(e2e_wait_window "platform demo")
eval "$(xdotool getwindowgeometry --shell "$id")"
[ "$WIDTH" = 640 ] && [ "$HEIGHT" = 480 ] || e2e_fail "normal window is ${WIDTH}x${HEIGHT}"
xdotool windowclose "$id"
e2e_wait_exit normal 5 || e2e_fail "closing the normal window did not end the demo"
e2e_pass
