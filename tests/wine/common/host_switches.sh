#!/usr/bin/env bash
# Each saver as the Display control panel runs it. /p CHILD, with a 152 x 112 child in a
# window of the host: the saver's window goes into the child, nothing of it covers the
# screen outside the host, and the saver ends within 2 s of the child's destruction.
# /c:TOP opens the dialog owned by the host's window; no switch at all opens it too.
# (Wine 8 shows nothing that a process draws into a window of another process, so the
# pictures of /p are left to the Linux tests of the same switch, tests/e2e/*/host.sh and
# preview.sh.)
source "$(dirname "$0")/../lib.sh"
wine_shared
mkdir -p "$WINE_APPDATA/tizmo_32"
# A stereogram is being drawn when the preview's window goes.
printf '[Settings]\r\nDelay=1\r\n' >"$(wine_settings tizmo_32/tizmoscr.ini)"

# saver  its window's class  its dialog's title
cases=(
    "tizmo_32.scr|ScreenSaver.TZMSAV32|TIZMO Screen Saver"
    "kvsave-sample.scr|kvsave|Configuration"
    "hexsav.scr|WindowsScreenSaverClass|Options for Zindor. Version 1.1"
    "reelix.scr|Reelix|Reelix configuration"
)

# panel NAME: the probe's host window and its child: TOP and CHILD.
panel() {
    wine_start "$1" "$WINE_PROBE" panel "Z:$E2E_TMP/$1.stop"
    e2e_until 20 bash -c "[ \$(grep -c . '$(e2e_logfile "$1")') -ge 3 ]" || e2e_fail "no host window"
    mapfile -t lines < <(tr -d '\r' <"$(e2e_logfile "$1")")
    TOP=${lines[0]} CHILD=${lines[1]}
}
# Pixels that changed outside the host's window (at 40, 40, 320 x 240 with its frame).
outside() {
    local a="$1" b="$2" n=0 r
    for r in 0,0,1024,30 0,0,30,768 370,0,654,768 0,290,1024,478; do
        n=$((n + $(e2e_shotstat diff "$a" "$b" --rect "$r")))
    done
    echo "$n"
}

n=0
for row in "${cases[@]}"; do
    IFS='|' read -r saver class title <<<"$row"
    n=$((n + 1))

    panel "panel$n"
    before=$(e2e_shot "before$n")
    wine_start "preview$n" "$(e2e_bin "$saver")" /p "$CHILD"
    inside() { wine_probe children "$CHILD" | grep -qx "$class"; }
    e2e_until 20 inside || e2e_fail "$saver /p: no window in the child: $(wine_probe children "$CHILD")"
    sleep 1 # time to cover the screen, were it to
    [ "$(outside "$before" "$(e2e_shot "after$n")")" = 0 ] || e2e_fail "$saver /p drew outside the host"
    e2e_running "preview$n" || e2e_fail "$saver /p ended while its window is there: $(head -c 300 "$(e2e_logfile "preview$n")")"
    touch "$E2E_TMP/panel$n.stop"
    gone() { ! wine_probe children "$TOP" | grep -q .; }
    e2e_until 5 gone || e2e_fail "the host did not destroy its child"
    e2e_wait_exit "preview$n" 2 || e2e_fail "$saver /p still runs 2 s after its window went"
    [ "$E2E_STATUS" = 0 ] || e2e_fail "$saver /p ended with status $E2E_STATUS"

    wine_start "dialog$n" "$(e2e_bin "$saver")" "/c:$TOP"
    wine_wait_window "$title" >/dev/null
    [ "$(wine_probe owner "$title")" = "$TOP" ] || e2e_fail "$saver /c:TOP: the dialog's owner is $(wine_probe owner "$title"), not $TOP"
    wine_keys "$title" Escape
    wine_wait_gone "dialog$n"
    touch "$E2E_TMP/panel$n.stop.end"
    wine_wait_gone "panel$n"

    wine_start "bare$n" "$(e2e_bin "$saver")"
    wine_wait_window "$title" >/dev/null
    wine_keys "$title" Escape
    wine_wait_gone "bare$n"
done
e2e_pass
