#!/usr/bin/env bash
# requires: kvsave
# A player with no scene says so. Full screen, in a box that wraps its text to fit an
# 800 x 600 screen, centred on it (so its OK button is on the screen too); the message names the program that
# runs and says "cannot be read" once. In the hosted modes nobody may be there to close a
# box: one line on stderr and exit 1.
source "$(dirname "$0")/../lib.sh"
e2e_xvfb 800x600
# A long path makes a long message, as a real one often is.
dir="$E2E_TMP/a folder whose name is long enough to need wrapping on a small screen"
mkdir -p "$dir"
saver="$dir/my-saver"
cp "$(e2e_bin kvsave-sample)" "$saver"; printf 'tail' >>"$saver" # bytes after the scene's end
player="$dir/my-player" # no scene at all
cp "$(e2e_bin kvsave)" "$player"

e2e_start full "$saver" /s
box=$(e2e_wait_window "^Aquarelle\$" 10) # the scene's title
sleep 0.3
e2e_shot box >/dev/null
eval "$(xdotool getwindowgeometry --shell "$box")"
[ "$WIDTH" -le 800 ] && [ "$X" -ge 0 ] && [ $((X + WIDTH)) -le 800 ] && [ "$Y" -ge 0 ] && [ $((Y + HEIGHT)) -le 600 ] \
    || e2e_fail "the box ${WIDTH}x${HEIGHT}+${X}+${Y} does not fit the 800x600 screen"
[ "${WIDTH}" -lt 600 ] || e2e_fail "the box is ${WIDTH} px wide: its text is not wrapped"
cx=$((X + WIDTH / 2 - 400)); cy=$((Y + HEIGHT / 2 - 300))
[ "${cx#-}" -le 2 ] && [ "${cy#-}" -le 2 ] || e2e_fail "the box ${WIDTH}x${HEIGHT}+${X}+${Y} is not centred on the screen"
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key --window "$box" Return 2>/dev/null || true
e2e_wait_exit full 5 || e2e_fail "OK did not close the box"
[ "$E2E_STATUS" = 1 ] || e2e_fail "exit status $E2E_STATUS without a scene"
log="$(e2e_logfile full)"
grep -q "^my-saver: The scene cannot be read: $saver: end of the scene" "$log" \
    || e2e_fail "the message does not name the program: $(cat "$log")"
[ "$(grep -o -i "cannot be read" "$log" | wc -l)" = 1 ] || e2e_fail "the text repeats itself: $(cat "$log")"

# Hosted: no box, one line, exit 1; each within 5 s.
host=$(e2e_host_window 320x240)
hosted=("--root" "--window-id $host" "/p $host" "/l $host" "/p 0x7ffffff")
for args in "${hosted[@]}"; do
    e2e_start hosted "$player" $args
    e2e_wait_exit hosted 5 || e2e_fail "$args: still running without a scene (a box waits for nobody?)"
    [ "$E2E_STATUS" = 1 ] || e2e_fail "$args: exit status $E2E_STATUS"
    lines=$(wc -l <"$(e2e_logfile hosted)")
    [ "$lines" = 1 ] || e2e_fail "$args: $lines lines on stderr: $(cat "$(e2e_logfile hosted)")"
    grep -q "^my-player: The scene cannot be read" "$(e2e_logfile hosted)" \
        || e2e_fail "$args said: $(cat "$(e2e_logfile hosted)")"
done
[ -z "$(xdotool search --onlyvisible --name '^kvsave$' 2>/dev/null)" ] || e2e_fail "a box is left on the screen"
e2e_pass
