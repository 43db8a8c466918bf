#!/usr/bin/env bash
# requires: reelix rlx shotstat hostwin
# --film FILE plays FILE where the settings file names another, and the file keeps its own
# name: the solid red, green and blue frames show, not the sample. A refused option ends
# the program with the usage and exit code 2.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.bash"
e2e_xvfb 640x480
film="$E2E_TMP/solid.rlx"
reelix_test_animation "$film" 32x24 25
ini="$(e2e_config reelix/Reelix.ini)"
reelix_settings "$ini" "$E2E_TMP/gone.rlx" Bouncing=0
before="$(cat "$ini")"
player=$(e2e_bin reelix)

host=$(e2e_host_window 320x240)
e2e_start child "$player" --window-id "$host" --film "$film" --bouncing
solid() {
    local shot; shot=$(e2e_shot solid "$host")
    local n=0 c
    for c in ff0000 00ff00 0000ff; do n=$((n + $(e2e_shotstat count "$shot" --colour "$c"))); done
    [ "$n" -ge $((32 * 24 / 2)) ]
}
e2e_until 10 solid || e2e_fail "the --film animation does not show"
grep -q "sample" "$(e2e_logfile child)" && e2e_fail "played the sample: $(cat "$(e2e_logfile child)")"
kill -TERM "$(e2e_pid child)"
e2e_wait_exit child 5 || e2e_fail "SIGTERM did not end it"
[ "$(cat "$ini")" = "$before" ] || e2e_fail "an option was written to the settings file"

status=0
"$player" --root --film 2>"$E2E_TMP/usage.txt" || status=$?
[ "$status" = 2 ] || e2e_fail "--film without a file gave exit code $status"
grep -q -- "--auto-reverse" "$E2E_TMP/usage.txt" || e2e_fail "no usage on stderr"
e2e_pass
