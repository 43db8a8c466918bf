#!/usr/bin/env bash
# requires: reelix
# Reelix.ini as Windows users have it: in the ANSI code page (Notepad's "ANSI", older
# copies of the saver) the film's name is read right and played; a name that cannot be
# played is a message and the sample plays; UTF-16 (Notepad's "Unicode") is read too. OK
# keeps the file's encoding and CR LF, and moves a file over 4 MB aside instead of failing.
source "$(dirname "$0")/../lib.sh"
host_build=$(sed -n 's/^SAVERS_HOST_BUILD:PATH=//p' "$E2E_BUILD_DIR/CMakeCache.txt")
film="$host_build/reelix/sample/sample.rlx"
[ -f "$film" ] || e2e_skip "no animation in $host_build to play"
e2e_need iconv
e2e_xvfb 800x600
wine_prefix
ini="$(wine_appdata "$WINEPREFIX")/reelix/Reelix.ini"
mkdir -p "$(dirname "$ini")" "$WINEPREFIX/drive_c/Animés"
cp "$film" "$WINEPREFIX/drive_c/Animés/hélice.rlx"
settings() { printf '[Film]\r\nName=%s\r\n[Config]\r\nBouncing=1\r\n' "$1"; }

# play NAME: /s runs; its output is in NAME.log.
play() {
    e2e_start "$1" wine_run reelix.scr /s
    e2e_wait_window "reelix.scr" 30 >/dev/null
    sleep 1
    e2e_running "$1" || e2e_fail "$1: /s ended: $(cat "$(e2e_logfile "$1")")"
    ! grep -qE "terminate called|filesystem_error" "$(e2e_logfile "$1")" || e2e_fail "$1: $(cat "$(e2e_logfile "$1")")"
    kill "$(e2e_pid "$1")"
    e2e_wait_exit "$1" 10 || e2e_fail "$1: /s did not end"
}
ok() {
    e2e_start "$1" wine_run reelix.scr /c
    dlg=$(e2e_wait_window "Reelix configuration" 30)
    sleep 0.5
    xdotool key --window "$dlg" Return
    e2e_wait_exit "$1" 10 || e2e_fail "$1: OK did not close the dialog"
    [ "$E2E_STATUS" = 0 ] || e2e_fail "$1: OK ended with $E2E_STATUS: $(cat "$(e2e_logfile "$1")")"
}

settings 'C:\Animés\hélice.rlx' | iconv -f UTF-8 -t WINDOWS-1252 >"$ini"
play ansi
if grep -q "sample" "$(e2e_logfile ansi)"; then e2e_fail "ansi: $(cat "$(e2e_logfile ansi)")"; fi
ok ansi_ok
[ "$(grep -c $'\r$' "$ini")" = "$(wc -l <"$ini")" ] || e2e_fail "OK wrote lines without CR LF: $(od -c "$ini" | head)"
grep -q $'^Name=C:\\\\Anim\xe9s\\\\h\xe9lice.rlx\r$' "$ini" || e2e_fail "OK did not keep the name in Windows-1252: $(od -c "$ini" | head)"

settings 'C:\Animés\ailleurs.rlx' | iconv -f UTF-8 -t WINDOWS-1252 >"$ini"
play missing
grep -qF 'cannot play "C:\Animés\ailleurs.rlx"' "$(e2e_logfile missing)" && grep -q "sample" "$(e2e_logfile missing)" ||
    e2e_fail "missing: $(cat "$(e2e_logfile missing)")"
# OK keeps that name and says in a box over the dialog that it cannot be played (the
# box's text goes to stderr too); Return closes the box, then the dialog is gone.
e2e_start missing_ok wine_run reelix.scr /c
dlg=$(e2e_wait_window "Reelix configuration" 30)
sleep 0.5
xdotool key --window "$dlg" Return
e2e_until 10 grep -qF 'cannot play "C:\Animés\ailleurs.rlx"' "$(e2e_logfile missing_ok)" ||
    e2e_fail "missing_ok: no word of the film: $(cat "$(e2e_logfile missing_ok)")"
e2e_running missing_ok || e2e_fail "missing_ok: the dialog ended without a box"
for _ in $(seq 10); do
    xdotool key Return
    e2e_wait_exit missing_ok 1 && break
done
[ "$E2E_STATUS" = 0 ] || e2e_fail "missing_ok: ended with $E2E_STATUS: $(cat "$(e2e_logfile missing_ok)")"
grep -q $'^Name=C:\\\\Anim\xe9s\\\\ailleurs.rlx\r$' "$ini" || e2e_fail "missing_ok: the name was not kept: $(od -c "$ini" | head)"

{ printf '\xff\xfe'; settings 'C:\Animés\hélice.rlx' | iconv -f UTF-8 -t UTF-16LE; } >"$ini"
play utf16
if grep -q "sample" "$(e2e_logfile utf16)"; then e2e_fail "utf16: $(cat "$(e2e_logfile utf16)")"; fi
ok utf16_ok
[ "$(head -c 2 "$ini" | od -An -tx1 | tr -d ' ')" = fffe ] || e2e_fail "OK did not keep UTF-16"

settings x >"$ini"; truncate -s 5000000 "$ini"
ok huge_ok
[ "$(stat -c %s "$ini.unreadable")" = 5000000 ] || e2e_fail "the file over 4 MB was not kept aside"
grep -q '^Bouncing=1' "$ini" || e2e_fail "OK wrote no new file: $(cat "$ini")"
e2e_pass
