#!/usr/bin/env bash
# requires: tizmo_32_saver kvsave_sample hexsav reelix
# A settings write that fails is reported the same way by every saver: OK shows a message
# box centred over the dialog, the dialog stays open, and the program exits 1 when it is
# closed. A file where the settings folder should be stops even root. Nothing is written
# in the home folder either.
source "$(dirname "$0")/../lib.sh"
e2e_xvfb 800x600

# saver, its settings folder, the dialog's command line, its caption
cases=(
    "tizmo_32|tizmo_32|/c|TIZMO Screen Saver"
    "kvsave-sample|kvsave||Configuration"
    "hexsav|Tremwell|/c|Options for Zindor. Version 1.1"
    "reelix|reelix|/c|Reelix configuration"
)
visible() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | sort || true; }
press() { xdotool windowfocus --sync "$1" 2>/dev/null || true; xdotool key --window "$1" "$2" 2>/dev/null || true; }

for c in "${cases[@]}"; do
    IFS='|' read -r name folder arg caption <<<"$c"
    run=${name//-/_}
    rm -rf "${XDG_CONFIG_HOME:?}/$folder"; echo "not a folder" >"$XDG_CONFIG_HOME/$folder"
    e2e_start "$run" "$(e2e_bin "$name")" $arg
    dialog=$(e2e_wait_window "^$caption\$")
    # A key sent before the dialog takes keys is lost: OK again until the box is there.
    two="[ \$(xdotool search --onlyvisible --name '^$caption\$' | wc -l) -ge 2 ]"
    for try in 1 2 3; do
        sleep 0.3
        press "$dialog" Return
        e2e_until 2 bash -c "$two" && break
    done
    bash -c "$two" || e2e_fail "$name: no message box when the settings cannot be written: $(cat "$(e2e_logfile "$run")")"
    box=$(visible "$caption" | grep -vx "$dialog" | head -n1)
    e2e_shot "$name-box" >/dev/null
    eval "$(xdotool getwindowgeometry --shell "$dialog" | sed 's/^/D_/')"
    eval "$(xdotool getwindowgeometry --shell "$box" | sed 's/^/B_/')"
    dx=$(( (B_X + B_WIDTH / 2) - (D_X + D_WIDTH / 2) )); dy=$(( (B_Y + B_HEIGHT / 2) - (D_Y + D_HEIGHT / 2) ))
    [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] \
        || e2e_fail "$name: the box ${B_WIDTH}x${B_HEIGHT}+${B_X}+${B_Y} is not over the dialog ${D_WIDTH}x${D_HEIGHT}+${D_X}+${D_Y}"
    press "$box" Return
    e2e_until 5 bash -c "[ \$(xdotool search --onlyvisible --name '^$caption\$' | wc -l) -eq 1 ]" \
        || e2e_fail "$name: the box did not close"
    e2e_running "$run" || e2e_fail "$name: the dialog closed with the box (status ${E2E_STATUS:-?})"
    for try in 1 2 3; do
        sleep 0.3
        press "$dialog" Escape
        e2e_wait_exit "$run" 2 && break
    done
    e2e_running "$run" && e2e_fail "$name: Escape did not close the dialog"
    [ "$E2E_STATUS" = 1 ] || e2e_fail "$name: exit status $E2E_STATUS after a failed write"
    grep -q "^$name: .*$XDG_CONFIG_HOME/$folder" "$(e2e_logfile "$run")" \
        || e2e_fail "$name: the message does not name the program and the file: $(cat "$(e2e_logfile "$run")")"
    # FLTK's own preferences stay out of the home folder.
    [ ! -e "$HOME/.fltk" ] || e2e_fail "$name: the dialog wrote $(find "$HOME/.fltk" -type f | head -n1)"
done
e2e_pass
