#!/usr/bin/env bash
# requires: kvsave shotstat hostwin
# A host's window that grows (XScreenSaver's preview pane, say) is filled at its new size:
# the scene plays again at 800x600, with no black bands where the 400x300 one ended.
source "$(dirname "$0")/../lib.sh"
e2e_need xdotool
e2e_xvfb 1024x768
host=$(e2e_host_window 400x300)
e2e_start saver "$(e2e_bin kvsave-sample)" --window-id "$host"

# The sample's background is a picture of many colours; the host's own grey, or black
# where no scene reaches, are one.
filled() {   # filled W H: the window is W x H and the part beyond 400x300 shows the picture
    local shot
    shot=$(e2e_shot "at$1" "$host")
    [ "$(e2e_shotstat size "$shot")" = "$1 $2" ] || return 1
    [ "$(e2e_shotstat colours "$shot" --rect 0,0,400,300)" -gt 20 ] || return 1
    [ "$1" = 400 ] || [ "$(e2e_shotstat colours "$shot" --rect 420,320,360,260)" -gt 20 ]
}
e2e_until 10 filled 400 300 || e2e_fail "the scene did not fill the 400x300 host window"
xdotool windowsize --sync "$host" 800 600
e2e_until 10 filled 800 600 || e2e_fail "after the host grew to 800x600 the scene does not fill it"
# No band of black along the right or the bottom edge.
shot=$(e2e_shot grown "$host")
for rect in 780,0,20,600 0,580,800,20; do
    black=$(e2e_shotstat count "$shot" --rect "$rect" --colour 000000)
    [ "$black" -lt 200 ] || e2e_fail "$black black pixels in the band $rect of the grown window"
done
e2e_running saver || e2e_fail "the saver ended"
e2e_pass
