#!/usr/bin/env bash
# requires: tizmo_32_saver hexsav reelix kvsave_sample kvpack shotstat
# The real xscreensaver-settings reads our .xml files: a saver's Settings panel shows its
# controls, a change there reaches the saver's command line, and the preview runs it.
# hexsav: "Model: Cube" previews the cube; tizmo_32: "Hide figure name" passes --no-name;
# a kvpack saver of one's own: the panel the helper writes for it passes --speed. Each
# panel is titled with the saver's own name (hexsav's "Zindor", the scene's title for a
# kvpack saver). The panel reads the descriptions only from
# /usr/share/xscreensaver/config, so the test lends it ours in a private mount namespace: it needs root.
# HOST_SHOT_DIR=DIR keeps the screenshots, to look at.
if [ -z "${E2E_PRIVATE_MOUNTS:-}" ]; then
    [ "$(id -u)" = 0 ] || { echo "[xscreensaver.settings] SKIP: needs root for a private mount" >&2; exit 77; }
    command -v unshare >/dev/null || { echo "[xscreensaver.settings] SKIP: no unshare" >&2; exit 77; }
    E2E_PRIVATE_MOUNTS=1 exec unshare -m --propagation private bash "$0" "$@"
fi
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.bash"
e2e_need xscreensaver-settings
e2e_need xdotool
configdir=/usr/share/xscreensaver/config
[ -d "$configdir" ] || e2e_skip "no $configdir"
mkdir -p "$E2E_TMP/config"
cp "$E2E_SOURCE_DIR"/packaging/xscreensaver/*.xml "$E2E_TMP/config/"
chmod -R a+rX "$E2E_TMP/config"
mount --bind "$E2E_TMP/config" "$configdir" || e2e_skip "cannot mount over $configdir"
e2e_xvfb 1280x1024

keep() { [ -z "${HOST_SHOT_DIR:-}" ] || cp "$1" "$HOST_SHOT_DIR/$2.png"; }
# The panel's windows (no window manager here: the dialog lands off the screen's edge).
main_window() { xdotool search --onlyvisible --name "^XScreenSaver: .* Settings$|^xscreensaver-settings$" 2>/dev/null | while read -r w; do
    [ "$(xwininfo -id "$w" | awk '/Width:/ {print $2}')" -ge 1000 ] && echo "$w"; done | head -n1; }
dialog_window() { xdotool search --onlyvisible --name "^XScreenSaver: $1 Settings$" 2>/dev/null | while read -r w; do
    [ "$(xwininfo -id "$w" | awk '/Width:/ {print $2}')" -lt 1000 ] && echo "$w"; done | head -n1; }
has_main() { [ -n "$(main_window)" ]; }
has_dialog() { [ -n "$(dialog_window "$1")" ]; }
size_of() { xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}'; }

# settings_panel PROGRAM LABEL CHANGE [OPTION]: opens the panel of PROGRAM (named LABEL in
# the list), runs CHANGE with the dialog at 100,100, saves, and waits for the line of
# PROGRAM to hold OPTION. Without OPTION it only looks.
settings_panel() {
    local bin="$1" label="$2" change="$3" option="${4:-}" name; name="$(basename "$1")"
    host_start "$bin"
    e2e_start settings as_host xscreensaver-settings
    e2e_until 15 has_main \
        || { xwininfo -root -tree | grep '"' >&2; e2e_fail "xscreensaver-settings did not open"; }
    local main; main="$(main_window)"
    sleep 1
    keep "$(e2e_shot "$name-list")" "$name-list"
    xdotool mousemove --window "$main" 982 630 click 1   # "Settings..."
    e2e_until 10 has_dialog "$label" || e2e_fail "no Settings panel for $label"
    local dialog; dialog="$(dialog_window "$label")"
    xdotool windowmove --sync "$dialog" 100 100 2>/dev/null || xdotool windowmove "$dialog" 100 100
    xdotool windowraise "$dialog"
    sleep 0.5
    keep "$(e2e_shot "$name-panel")" "$name-panel"
    "$change" "$dialog"
    sleep 0.5
    keep "$(e2e_shot "$name-changed")" "$name-changed"
    [ -n "$option" ] || return 0
    local w h; read -r w h <<<"$(size_of "$dialog")"
    xdotool mousemove --window "$dialog" $((w - 58)) $((h - 20)) click 1   # "Save"
    e2e_until 10 saved_has "$option" \
        || e2e_fail "Save did not put $option on $name's line: $(saved_programs | grep -- "$name")"
}
# The saved programs list, each entry on one line: XScreenSaver wraps long lines with a
# backslash, at a column that depends on the path's length, and pads with tabs.
saved_programs() {
    sed -e ':a' -e '/\\$/N; s/\\\n[[:space:]]*/ /; ta' "$HOST_HOME/.xscreensaver" | tr -s ' \t' ' '
}
saved_has() { saved_programs | grep -q -- "$1"; }
preview_running() { [ -n "$(host_pids -f "$1 --root .*$2.* --window-id")" ]; }
end_panel() {
    local pid
    for pid in $(host_pids -x xscreensaver-settings); do kill "$pid" 2>/dev/null || true; done
    host_cleanup
}

pick_cube() {
    xdotool mousemove --window "$1" 90 61 click 1   # "Model: Star"
    sleep 0.5
    xdotool key Down Return
}
hexsav=$(e2e_bin hexsav)
settings_panel "$hexsav" Zindor pick_cube "--model cube"
e2e_until 10 preview_running "$hexsav" "--model cube" || e2e_fail "the preview does not run hexsav --model cube"
drawn=0
for i in $(seq 20); do
    preview="$(xdotool search --name "^XScreenSaver Settings Preview$" | head -n1)"
    shot="$(e2e_shot hexsav-preview "$preview")"
    if [ "$(e2e_shotstat count "$shot")" -gt 300 ]; then drawn=1; break; fi
    sleep 0.5
done
keep "$(e2e_shot hexsav-previewed)" hexsav-previewed
[ "$drawn" = 1 ] || e2e_fail "the preview shows no cube"
end_panel

hide_name() {
    xdotool mousemove --window "$1" 90 155 click 1   # "Show figure name"
    sleep 0.5
    xdotool key Down Return
}
tizmo=$(e2e_bin tizmo_32)
settings_panel "$tizmo" TIZMO hide_name "--no-name"
end_panel

# The other two open their panels too.
look() { :; }
title="$("$(e2e_bin kvpack)" info "$(e2e_bin kvsave-sample)" | sed -n 's/^title and notice: "\([^|]*\)|.*/\1/p')"
[ -n "$title" ] || e2e_fail "kvpack info shows no title for kvsave-sample"
for pair in "kvsave-sample:$title" "reelix:Reelix"; do
    settings_panel "$(e2e_bin "${pair%%:*}")" "${pair#*:}" look
    end_panel
done

# A kvpack saver of one's own: the panel the helper writes beside it, once installed
# where the panel reads them, opens under the scene's title with its speed slider.
mkdir -p "$E2E_TMP/own"
chmod 755 "$E2E_TMP/own"
cp "$(e2e_bin kvsave-sample)" "$E2E_TMP/own/myscene"
chmod 755 "$E2E_TMP/own/myscene"
PATH="$E2E_BUILD_DIR/bin:$PATH" SAVERS_CONFIGDIR="$configdir" bash "$E2E_SOURCE_DIR/packaging/add-to-xscreensaver" \
    --file "$E2E_TMP/scratch-list" "$E2E_TMP/own/myscene" >/dev/null
[ -f "$E2E_TMP/own/myscene.xml" ] || e2e_fail "no panel written beside myscene"
cp "$E2E_TMP/own/myscene.xml" "$configdir/"
slow() { xdotool mousemove --window "$1" 130 83 click 1; }   # the speed slider, near its low end
settings_panel "$E2E_TMP/own/myscene" "$title" slow "myscene --root --speed"
end_panel
e2e_pass
