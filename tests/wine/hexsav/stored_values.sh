#!/usr/bin/env bash
# requires: hexsav
# Values in the registry that the dialog cannot store (a Model of 7 ended /s, and OK then
# stored 0xFFFFFFFF) read as the defaults: /s runs, and OK stores valid values.
source "$(dirname "$0")/../lib.sh"
e2e_xvfb 800x600
wine_prefix
key='HKCU\Software\Tremwell\Zindor\Config'
for v in "Model 7" "Front Color 99" "Back Color 0xFFFFFFFF" "Size 0x7FFFFFFF" "Speed 0x7FFFFFFF"; do
    wine_reg add "$key" /v "${v% *}" /t REG_DWORD /d "${v##* }" /f >/dev/null
done

e2e_start saver wine_run hexsav.scr /s
e2e_wait_window "Zindor" 30 >/dev/null
sleep 1
e2e_running saver || e2e_fail "/s ended: $(cat "$(e2e_logfile saver)")"
kill "$(e2e_pid saver)"; e2e_wait_exit saver 10 || e2e_fail "/s did not end"

e2e_start ok wine_run hexsav.scr /c
dlg=$(e2e_wait_window "Options for Zindor" 30)
sleep 0.5
xdotool key --window "$dlg" Return
e2e_wait_exit ok 10 || e2e_fail "OK did not close the dialog"
wine_reg query "$key" >"$E2E_TMP/reg.txt" || e2e_fail "nothing in the registry"
for want in "Model REG_DWORD 0x1" "Front Color REG_DWORD 0xb" "Back Color REG_DWORD 0xa" \
            "Size REG_DWORD 0xa" "Speed REG_DWORD 0x8"; do
    sed 's/^ *//; s/  */ /g; s/ *$//' "$E2E_TMP/reg.txt" | grep -qx "$want" \
        || e2e_fail "no \"$want\" in: $(tr '\n' '|' <"$E2E_TMP/reg.txt")"
done
e2e_pass
