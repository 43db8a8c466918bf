#!/usr/bin/env bash
# requires: tizmo_32 kvsave reelix
# A saver run where neither Wayland nor X11 can be reached says so in one line, naming
# both, and ends with status 1; --backend wayland with a host's window is refused.
source "$(dirname "$0")/../lib.sh"
unset DISPLAY WAYLAND_DISPLAY || true
export XDG_RUNTIME_DIR="$E2E_TMP/run"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

# saver_fails WHAT PATTERN CMD...: CMD ends with status 1, its last line on stderr matching
# PATTERN and the only one about the display (reelix tells of its sample animation first).
saver_fails() {
    local what="$1" pattern="$2"; shift 2
    local status=0
    "$@" >"$E2E_TMP/out" 2>"$E2E_TMP/err" </dev/null || status=$?
    [ "$status" = 1 ] || e2e_fail "$what: status $status, not 1 ($(cat "$E2E_TMP/err"))"
    [ "$(grep -ci "display\|wayland" "$E2E_TMP/err")" = 1 ] || e2e_fail "$what: not one line: $(cat "$E2E_TMP/err")"
    tail -n1 "$E2E_TMP/err" | grep -q -- "$pattern" || e2e_fail "$what: \"$(cat "$E2E_TMP/err")\" does not say $pattern"
}

for saver in "$(e2e_bin tizmo_32) /s" "$(e2e_bin kvsave-sample) /s" "$(e2e_bin reelix) /s"; do
    # shellcheck disable=SC2086
    saver_fails "nothing set" "neither WAYLAND_DISPLAY nor DISPLAY" $saver
    # shellcheck disable=SC2086
    WAYLAND_DISPLAY=wayland-none DISPLAY=:997 saver_fails "both unreachable" "Wayland.*X display" $saver
done
saver_fails "--backend wayland --root" "need --backend x11" \
    env WAYLAND_DISPLAY=wayland-none "$(e2e_bin tizmo_32)" --backend wayland --root
e2e_pass
