#!/usr/bin/env bash
# GLX under Xvfb: the check program draws a red triangle on blue into a GL window of the
# X11 backend; the screenshot must show both colours where they were drawn.
source "$(dirname "$0")/../../tests/e2e/lib.sh"
e2e_xvfb 640x480
check="$E2E_BUILD_DIR/tests/platform_glx_check"
[ -x "$check" ] || e2e_fail "$check was not built"

e2e_start glx "$check" 4000
id=$(e2e_wait_window "glx check")
sleep 0.5
shot=$(e2e_shot glx "$id")
read -r w h < <(e2e_shotstat size "$shot")
[ "$w" = 160 ] && [ "$h" = 120 ] || e2e_fail "window is ${w}x${h}"
red=$(e2e_shotstat count "$shot" --colour ff0000/8)
blue=$(e2e_shotstat count "$shot" --colour 4080bf/8)
# The triangle covers half the window, the clear colour the other half.
[ "$red" -gt 8000 ] && [ "$red" -lt 11000 ] || e2e_fail "red pixels: $red"
[ "$blue" -gt 8000 ] && [ "$blue" -lt 11000 ] || e2e_fail "blue pixels: $blue"
centre=$(e2e_shotstat count "$shot" --rect 75,55,10,10 --colour ff0000/8)
[ "$centre" = 100 ] || e2e_fail "centre is not red ($centre)"
e2e_wait_exit glx 10 || e2e_fail "check did not end"
[ "$E2E_STATUS" = 0 ] || e2e_fail "check failed: $(cat "$(e2e_logfile glx)")"
e2e_pass
