#!/usr/bin/env bash
# requires: kvsave shotstat hostwin
# /p ID draws the sample scene, stretched, into the given X window and leaves input to the
# host; it ends with the host window.
source "$(dirname "$0")/../lib.sh"
e2e_xvfb 800x600
host=$(e2e_host_window 320x240)
e2e_start saver "$(e2e_bin kvsave-sample)" /p "$host"
covered() { [ "$(e2e_shotstat count "$1" --colour 404040)" -lt 100 ] && e2e_colourful 8 "$1"; }
a=$(e2e_wait_shot 10 a "$host" covered)
e2e_running saver || e2e_fail "the preview ended"
b=$(e2e_wait_shot 10 b "$host" e2e_moved "$a" 10)

[ "$(e2e_shotstat size "$a")" = "320 240" ] || e2e_fail "host window shot of size $(e2e_shotstat size "$a")"
grey=$(e2e_shotstat count "$a" --colour 404040)
[ "$grey" -lt 100 ] || e2e_fail "the host window is still bare ($grey grey pixels)"
[ "$(e2e_shotstat colours "$a")" -gt 8 ] || e2e_fail "hardly anything drawn in the preview"
[ "$(e2e_shotstat diff "$a" "$b")" -gt 10 ] || e2e_fail "the preview does not move"

xdotool mousemove 100 100 key space
sleep 0.5
e2e_running saver || e2e_fail "the preview ended on input that belongs to the host"

xdotool windowkill "$host"
e2e_wait_exit saver 5 || e2e_fail "the preview outlived its host window"
e2e_pass
