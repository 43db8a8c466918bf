#!/usr/bin/env bash
# requires: hexsav
# hexsav.scr /c keeps its options in the registry: Cancel writes nothing, OK writes the
# eleven values (DWORDs and the path as a string) under Software\Tremwell\Zindor\Config,
# and the saver reads them back (the cube it then shows is another picture than the star).
source "$(dirname "$0")/../lib.sh"
e2e_xvfb 800x600
wine_prefix
key='HKCU\Software\Tremwell\Zindor\Config'

e2e_start cancel wine_run hexsav.scr /c
dlg=$(e2e_wait_window "Options for Zindor" 30)
sleep 0.5
xdotool key --window "$dlg" Escape
e2e_wait_exit cancel 10 || e2e_fail "Cancel did not close the dialog"
if wine_reg query "$key" >/dev/null; then e2e_fail "Cancel wrote the options"; fi

e2e_start ok wine_run hexsav.scr /c:1234
dlg=$(e2e_wait_window "Options for Zindor" 30)
sleep 0.5
xdotool key --window "$dlg" Return
e2e_wait_exit ok 10 || e2e_fail "OK did not close the dialog"
wine_reg query "$key" >"$E2E_TMP/reg.txt" || e2e_fail "OK wrote nothing"
for want in "Back Color REG_DWORD 0xa" "Front Color REG_DWORD 0xb" "Surface Style REG_DWORD 0x0" \
            "Texture Quality REG_DWORD 0x0" "Texture Type REG_DWORD 0x0" "Shadow REG_DWORD 0x1" \
            "Ground REG_DWORD 0x0" "Speed REG_DWORD 0x8" "Size REG_DWORD 0xa" "Model REG_DWORD 0x1" \
            "Bitmap File REG_SZ"; do
    sed 's/^ *//; s/  */ /g; s/ *$//' "$E2E_TMP/reg.txt" | grep -qx "$want" \
        || e2e_fail "no \"$want\" in: $(tr '\n' '|' <"$E2E_TMP/reg.txt")"
done
[ "$(grep -c REG_ "$E2E_TMP/reg.txt")" = 11 ] || e2e_fail "not eleven values: $(cat "$E2E_TMP/reg.txt")"

# a value set by hand is what the dialog then shows: the cube, kept by OK
wine_reg add "$key" /v Model /t REG_DWORD /d 0 /f >/dev/null
e2e_start again wine_run hexsav.scr /c
dlg=$(e2e_wait_window "Options for Zindor" 30)
sleep 0.5
xdotool key --window "$dlg" Return
e2e_wait_exit again 10 || e2e_fail "OK did not close the dialog"
wine_reg query "$key" /v Model | grep -q "REG_DWORD *0x0" || e2e_fail "the dialog did not keep Model 0"
e2e_pass
