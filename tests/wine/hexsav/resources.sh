#!/usr/bin/env bash
# requires: hexsav reelix
# The resources the host and Explorer read, as windres reads them back from the .scr
# files: hexsav's icon 128, invisible cursor 131 (32 x 32, one bit), its name and title
# strings and version strings; reelix's name strings, icon 128 and the sample it carries;
# both the manifest that makes them per-monitor DPI aware.
source "$(dirname "$0")/../lib.sh"
windres=x86_64-w64-mingw32-windres
e2e_need "$windres"
# resources FILE: FILE's resources as a resource script, lines without their leading blanks
resources() { "$windres" -J coff -O rc -i "$(e2e_bin "$1")" | sed 's/^[[:blank:]]*//' >"$E2E_TMP/$1.rc"; }
has() { # has FILE LINE...: each LINE is in FILE's resources
    local file="$1" line; shift
    for line in "$@"; do
        grep -qxF "$line" "$E2E_TMP/$file.rc" || e2e_fail "$file has no \"$line\""
    done
}
manifest='"      <dpiAwareness xmlns=""http://schemas.microsoft.com/SMI/2016/WindowsSettings"">PerMonitorV2, PerMonitor</dpiAwareness>\n"'
resources hexsav.scr
has hexsav.scr '1 24 /* RT_MANIFEST */' "$manifest" '128 14 /* RT_GROUP_ICON */' '131 12 /* RT_GROUP_CURSOR */' \
    '32, 64, 1, 1, 0x134L, 1 /* Element 1. */' '1, " Zindor"' '57344, "Zindor"' \
    'VALUE "FileDescription", "Zindor Screen Saver"' 'VALUE "ProductName", "Zindor"' \
    'VALUE "InternalName", "HEXSAV"' 'VALUE "OriginalFilename", "HEXSAV.SCR"' \
    'VALUE "FileVersion", "4.00"' 'VALUE "ProductVersion", "1.1"'
resources reelix.scr
has reelix.scr '1 24 /* RT_MANIFEST */' "$manifest" '128 14 /* RT_GROUP_ICON */' '1, "Reelix"' '57344, "Reelix"' '200 RCDATA'
e2e_pass
