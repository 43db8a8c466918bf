#!/usr/bin/env bash
# The host's other switches: /p HWND makes the saver a child of that window and ends it
# when the window goes; /c:HWND opens the dialog over that window.
source "$(dirname "$0")/../lib.sh"
wine_shared

# host NAME: the probe's host window, its handle in HOST.
host() {
    wine_start "$1" "$WINE_PROBE" host "Z:$E2E_TMP/$1.stop"
    e2e_until 20 grep -q '^[0-9]' "$(e2e_logfile "$1")" || e2e_fail "no host window"
    HOST=$(tr -d '\r' <"$(e2e_logfile "$1")" | head -n1)
}

host host
wine_start preview "$(e2e_bin kvsave-sample.scr)" /p "$HOST"
child() { wine_probe children "$HOST" | grep -qx kvsave; }
e2e_until 20 child || e2e_fail "no child window in the host: $(wine_probe children "$HOST")"
sleep 0.5
e2e_running preview || e2e_fail "the preview ended while its host is there"
touch "$E2E_TMP/host.stop"
wine_wait_gone host
wine_wait_gone preview 10

host owner
wine_start dialog "$(e2e_bin kvsave-sample.scr)" "/c:$HOST"
wine_wait_window "Configuration" >/dev/null
[ "$(wine_probe owner Configuration)" = "$HOST" ] || e2e_fail "the dialog's owner is $(wine_probe owner Configuration), not $HOST"
wine_keys Configuration Escape
wine_wait_gone dialog
touch "$E2E_TMP/owner.stop"
wine_wait_gone owner
e2e_pass
