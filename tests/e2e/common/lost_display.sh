#!/usr/bin/env bash
# requires: tizmo_32_saver kvsave_sample hexsav reelix
# The X server goes away under a full-screen saver or a settings dialog: it ends with
# status 1 and a message that starts with its name.
source "$(dirname "$0")/../lib.sh"

# saver | switch | a pattern for its window
cases=(
    "tizmo_32|/s|TZMSAV32" "kvsave-sample|/s|Screen Saver" "hexsav|/s|Zindor" "reelix|/s|Reelix"
    "tizmo_32|/c|^TIZMO Screen Saver$" "kvsave-sample||^Configuration$"
    "hexsav|/c|^Options for Zindor" "reelix|/c|^Reelix configuration$"
)
for c in "${cases[@]}"; do
    IFS='|' read -r name switch window <<<"$c"
    run=${name//-/_}${switch#/}
    DISPLAY=$(e2e_start_xvfb "x$run" 320x240) || exit 1
    export DISPLAY
    server=$(tail -n1 "$E2E_TMP/pids" | cut -d' ' -f1) # the Xvfb just started
    e2e_start "$run" "$(e2e_bin "$name")" $switch
    e2e_wait_window "$window" >/dev/null
    kill "$server"
    e2e_wait_exit "$run" 10 || e2e_fail "$name $switch: still running 10 s after its X server ended"
    [ "$E2E_STATUS" = 1 ] || e2e_fail "$name $switch: exit status $E2E_STATUS, not 1"
    grep -q "^$name: lost the connection to the X server" "$(e2e_logfile "$run")" \
        || e2e_fail "$name $switch: the message does not start with its name: $(cat "$(e2e_logfile "$run")")"
done
e2e_pass
