#!/usr/bin/env bash
# requires: hexsav
# hexsav.scr /p HWND: its OpenGL window is a child of the host's window and runs while that
# window stands; it ends when the window goes. (Wine 8 shows nothing that a process draws
# into a window of another process, so the picture is left to the Linux test of /p,
# tests/e2e/hexsav/preview.sh.)
source "$(dirname "$0")/../lib.sh"
wine_shared
wine_start host "$WINE_PROBE" host "Z:$E2E_TMP/host.stop"
e2e_until 20 grep -q '^[0-9]' "$(e2e_logfile host)" || e2e_fail "no host window"
HOST=$(tr -d '\r' <"$(e2e_logfile host)" | head -n1)

wine_start preview "$(e2e_bin hexsav.scr)" /p "$HOST"
child() { wine_probe children "$HOST" | grep -qx WindowsScreenSaverClass; }
e2e_until 20 child || e2e_fail "no child window in the host: $(wine_probe children "$HOST")"
sleep 1
e2e_running preview || e2e_fail "the preview ended while its host is there: $(head -c 300 "$(e2e_logfile preview)")"
touch "$E2E_TMP/host.stop"
wine_wait_gone host
wine_wait_gone preview 10
[ "$E2E_STATUS" = 0 ] || e2e_fail "the preview ended with status $E2E_STATUS"
e2e_pass
