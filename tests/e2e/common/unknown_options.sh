#!/usr/bin/env bash
# requires: tizmo_32_saver kvsave hexsav reelix
# Every saver refuses an option it does not know in every mode, before it opens a window:
# one line saying what, its usage on stderr, exit code 2. A misspelt option in a host's
# list (~/.xscreensaver, say) must never run silently.
source "$(dirname "$0")/../lib.sh"
e2e_xvfb 320x240
host=$(e2e_host_window 160x120)
# Each mode, as its switches before the misspelt option ("-" for none).
modes=("-" "/s" "/p $host" "/l $host" "/c" "/c:$host" "/a" "--root" "--window-id $host" "--window")
failures=0
"$(e2e_bin kvsave-sample)" --help | head -n1 | grep -q "^usage: kvsave-sample " \
    || e2e_fail "kvsave-sample's usage does not name it"
for program in tizmo_32 kvsave-sample hexsav reelix; do
    bin="$(e2e_bin "$program")"
    usage_line="$("$bin" --help | head -n1)"
    extra=()
    case "$program" in
        tizmo_32|hexsav) extra=("--render $E2E_TMP/out.png") ;;
    esac
    for mode in "${modes[@]}" "${extra[@]}"; do
        [ "$mode" = - ] && mode=""
        for bad in "--sped 10" "--help-me"; do
            # shellcheck disable=SC2086 # the mode's words
            status=0
            timeout 20 "$bin" $mode $bad >"$E2E_TMP/out" 2>"$E2E_TMP/err" || status=$?
            what="$program ${mode:+$mode }$bad"
            if [ "$status" != 2 ]; then
                e2e_log "FAILED: $what: exit $status (2 wanted): $(head -n1 "$E2E_TMP/err")"
                failures=$((failures + 1))
            # It names the option, or the switch itself where it has none such (hexsav's /a).
            elif ! head -n1 "$E2E_TMP/err" | grep -qF -e "${bad%% *}" -e "unknown switch: ${mode%% *}" \
                || ! grep -qF -- "$usage_line" "$E2E_TMP/err"; then
                e2e_log "FAILED: $what: stderr names not the option or has no usage: $(head -n1 "$E2E_TMP/err")"
                failures=$((failures + 1))
            fi
        done
    done
done
[ "$failures" = 0 ] || e2e_fail "$failures command lines were not refused as they should be"
e2e_pass
