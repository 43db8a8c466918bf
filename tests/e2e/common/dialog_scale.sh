#!/usr/bin/env bash
# requires: tizmo_32_saver kvsave_sample hexsav reelix
# The settings dialogs follow the desktop's scale: with Xft.dpi 144 and 192 in the X
# resources each is 1.5 and 2 times its size without (96 dpi), and its WM_CLASS names its
# program. HOST_SHOT_DIR=DIR keeps a screenshot of each dialog at each scale, to look at
# (nothing may be clipped).
source "$(dirname "$0")/../lib.sh"
e2e_need xdotool
e2e_need xprop
e2e_xvfb 1920x1440

# dialog NAME PROGRAM: opens its dialog, prints its window's width and height.
dialog() {
    local name="$1" program="$2" id w h
    e2e_start "$name" "$(e2e_bin "$program")" /c
    for i in $(seq 100); do
        id=$(xdotool search --onlyvisible --classname "^$program\$" 2>/dev/null | head -n1 || true)
        [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || e2e_fail "no window of class $program for $program /c"
    xprop -id "$id" WM_CLASS | grep -qF "= \"$program\", " || e2e_fail "$program's WM_CLASS: $(xprop -id "$id" WM_CLASS)"
    sleep 0.5
    local shot; shot=$(e2e_shot "$name" "$id")
    [ -z "${HOST_SHOT_DIR:-}" ] || cp "$shot" "$HOST_SHOT_DIR/$name.png"
    eval "$(xdotool getwindowgeometry --shell "$id")"
    kill "$(e2e_pid "$name")"
    e2e_wait_exit "$name" 5 || e2e_fail "$program /c did not end on SIGTERM"
    echo "$WIDTH $HEIGHT"
}

# about RATIO A B: B is RATIO times A, give or take a few pixels of rounding.
about() { awk -v r="$1" -v a="$2" -v b="$3" 'BEGIN { d = b - a * r; exit !(d < 4 && d > -4 - 0.02 * b) }'; }

for program in tizmo_32 kvsave-sample hexsav reelix; do
    xprop -root -remove RESOURCE_MANAGER
    tag=${program//-/_}
    read -r w1 h1 <<<"$(dialog "${tag}_96" "$program")"
    for dpi in 144 192; do
        xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$dpi
Xft.antialias:	1
"
        read -r w h <<<"$(dialog "${tag}_$dpi" "$program")"
        ratio=$(awk -v d="$dpi" 'BEGIN { print d / 96 }')
        about "$ratio" "$w1" "$w" && about "$ratio" "$h1" "$h" \
            || e2e_fail "$program /c at $dpi dpi is ${w}x$h, not $ratio times ${w1}x$h1"
        e2e_log "$program /c: ${w1}x$h1 at 96 dpi, ${w}x$h at $dpi"
    done
done
e2e_pass
