#!/usr/bin/env bash
# requires: hexsav
# hexsav.scr textures its model with the bitmap file the registry names (a string value,
# in a folder whose name is not ASCII): the model shows the bitmap's red, unlit.
source "$(dirname "$0")/../lib.sh"
e2e_need convert
e2e_xvfb 800x600
wine_prefix
mkdir -p "$WINEPREFIX/drive_c/Images été"
convert -size 64x64 xc:'#ff0000' "BMP3:$WINEPREFIX/drive_c/Images été/rouge.bmp"
key='HKCU\Software\Tremwell\Zindor\Config'
wine_reg add "$key" /v "Surface Style" /t REG_DWORD /d 1 /f >/dev/null
wine_reg add "$key" /v "Texture Type" /t REG_DWORD /d 1 /f >/dev/null
wine_reg add "$key" /v "Shadow" /t REG_DWORD /d 0 /f >/dev/null
wine_reg add "$key" /v "Bitmap File" /t REG_SZ /d 'C:\Images été\rouge.bmp' /f >/dev/null

e2e_start saver wine_run hexsav.scr /s
e2e_wait_window "Zindor" 30 >/dev/null
red() { # pure red pixels: the unlit texture
    local shot; shot=$(e2e_shot frame)
    [ "$(convert "$shot" -fill black +opaque '#ff0000' -fill white -opaque '#ff0000' -colorspace Gray \
         -format "%[fx:round(mean*w*h)]" info:)" -gt 2000 ]
}
e2e_until 20 red || e2e_fail "no red texture on the model"
e2e_pass
