#!/usr/bin/env bash
# requires: tizmo_32_saver kvsave kvsave_sample hexsav reelix
# Settings files this program never wrote, for each saver: Notepad's "ANSI" (Windows-1252)
# and "Unicode" (UTF-16), one over the 4 MB a settings file may have, garbage, values out
# of range. On each the full-screen saver starts and keeps running, and its dialog's OK
# saves: the file keeps its encoding, an unreadable one is moved aside, and only valid
# values are written.
source "$(dirname "$0")/../lib.sh"
e2e_need iconv
e2e_xvfb 640x480
cfg="$XDG_CONFIG_HOME"

# saver NAME: its settings file, section, programs and window titles.
saver() {
    case "$1" in
        tizmo_32) file=tizmo_32/tizmoscr.ini section=Settings full=tizmo_32 dialog=tizmo_32
                  full_title=ScreenSaver.TZMSAV32 dialog_title="TIZMO Screen Saver"
                  values='; réglages|Delay=3|Zmax=40|Zmin=2|Name=0' bad='Delay=5|Zmax=999|Zmin=-4|Name=7'
                  fixed='Zmax=63|Zmin=0|Name=1' ;;
        kvsave)   file=kvsave/kvss.ini section=settings full=kvsave-sample dialog=kvsave
                  full_title="Screen Saver" dialog_title="^Configuration$"
                  values='; vitesse réglée|speed=40' bad='speed=0' fixed='speed=100' ;;
        hexsav)   file=Tremwell/Zindor.ini section=Config full=hexsav dialog=hexsav
                  full_title=Zindor dialog_title="Options for Zindor. Version 1.1"
                  values='Model=0|Speed=3|Bitmap File=C:\Images\été.bmp'
                  bad='Model=7|Front Color=99|Back Color=4294967295|Size=2147483647|Speed=2147483647|Shadow=5'
                  fixed='Model=1|Front Color=11|Back Color=10|Size=10|Speed=8|Shadow=1' ;;
        reelix)   file=reelix/Reelix.ini section=Film full=reelix dialog=reelix
                  full_title=Reelix dialog_title="^Reelix configuration$"
                  values='Name=C:\Animés\hélice.rlx' bad='Name=x|[Config]|Bouncing=7|Fast=-1|AutoReverse=2'
                  fixed='Bouncing=1|Fast=0|AutoReverse=0' ;;
    esac
    ini="$cfg/$file"
}

# lines "A|B": one per line, CR LF ended.
lines() { printf '%s\r\n' "[$section]" ${1:+"${1//|/$'\r\n'}"}; }

# make_ini KIND: the settings file of that kind.
make_ini() {
    rm -rf "$cfg"/*; mkdir -p "$(dirname "$ini")"
    case "$1" in
        ansi)    lines "$values" | iconv -f UTF-8 -t WINDOWS-1252 >"$ini" ;;
        utf16)   { printf '\xff\xfe'; lines "$values" | iconv -f UTF-8 -t UTF-16LE; } >"$ini" ;;
        huge)    lines "$values" >"$ini"; truncate -s 5000000 "$ini" ;;
        garbage) head -c 3000 /dev/urandom >"$ini" ;;
        range)   lines "$bad" >"$ini" ;;
    esac
}

# The file as UTF-8 text without CRs, whatever its encoding.
text_of() {
    if [ "$(head -c 2 "$1" | od -An -tx1 | tr -d ' ')" = fffe ]; then
        tail -c +3 "$1" | iconv -c -f UTF-16LE -t UTF-8
    elif iconv -f UTF-8 -t UTF-8 "$1" >/dev/null 2>&1; then cat "$1"
    else iconv -c -f WINDOWS-1252 -t UTF-8 "$1"
    fi | tr -d '\r'
}

# full_start: the full-screen saver on that file keeps running.
full_start() {
    e2e_start full "$(e2e_bin "$full")" /s
    e2e_wait_window "$full_title" 10 >/dev/null
    sleep 1
    e2e_running full || { e2e_wait_exit full 1; e2e_fail "$what: /s ended ($E2E_STATUS): $(cat "$(e2e_logfile full)")"; }
    ! grep -qE "terminate called|filesystem_error|Sanitizer" "$(e2e_logfile full)" || e2e_fail "$what: $(cat "$(e2e_logfile full)")"
    if [ "$name/$kind" = reelix/ansi ] || [ "$name/$kind" = reelix/utf16 ]; then
        grep -qF 'cannot play "C:\Animés\hélice.rlx"' "$(e2e_logfile full)" ||
            e2e_fail "$what: the name was not read as written: $(cat "$(e2e_logfile full)")"
        grep -q "playing the sample" "$(e2e_logfile full)" || e2e_fail "$what: no sample: $(cat "$(e2e_logfile full)")"
    fi
    kill "$(e2e_pid full)"; e2e_wait_exit full 5 || e2e_fail "$what: /s did not end on SIGTERM"
}

# dialog_ok: the dialog's OK saves that file as it should.
dialog_ok() {
    e2e_start ok "$(e2e_bin "$dialog")" /c
    win=$(e2e_wait_window "$dialog_title" 10)
    # The dialog takes the keyboard focus by itself; the keys wait for it.
    e2e_until 5 bash -c "[ \"\$(xdotool getwindowfocus 2>/dev/null)\" = $win ]" ||
        e2e_fail "$what: the dialog has no keyboard focus"
    xdotool key Return 2>/dev/null || true  # the window may go before the key is up
    local film=
    case "$name/$kind" in reelix/ansi | reelix/utf16) film='C:\Animés\hélice.rlx' ;; reelix/range) film=x ;; esac
    if [ -n "$film" ]; then
        # The film named there does not exist: saved, then said in a box over the dialog.
        # (A box's text goes to stderr too.)
        e2e_until 5 grep -qF "cannot play \"$film\"" "$(e2e_logfile ok)" ||
            e2e_fail "$what: no word that the film cannot be played: $(cat "$(e2e_logfile ok)")"
        e2e_until 5 bash -c "[ \$(xdotool search --name '^$dialog_title\$' 2>/dev/null | wc -l) -ge 2 ]" ||
            e2e_fail "$what: no box over the dialog"
        xdotool key Return 2>/dev/null || true
    fi
    e2e_wait_exit ok 5 || e2e_fail "$what: Return did not press OK"
    [ "$E2E_STATUS" = 0 ] || e2e_fail "$what: OK ended with $E2E_STATUS: $(cat "$(e2e_logfile ok)")"
    [ -f "$ini" ] || e2e_fail "$what: OK wrote no file"
    saved="$(text_of "$ini")"
    grep -qix "\[$section\]" <<<"$saved" || e2e_fail "$what: no [$section] in: $saved"
    case "$kind" in
        ansi)  ! iconv -f UTF-8 -t UTF-8 "$ini" >/dev/null 2>&1 || e2e_fail "$what: no longer Windows-1252" ;;
        utf16) [ "$(head -c 2 "$ini" | od -An -tx1 | tr -d ' ')" = fffe ] || e2e_fail "$what: no longer UTF-16" ;;
        huge)  [ "$(stat -c %s "$ini.unreadable")" = 5000000 ] || e2e_fail "$what: the old file was not kept aside"
               grep -q "moved it to $ini.unreadable" "$(e2e_logfile ok)" || e2e_fail "$what: not said: $(cat "$(e2e_logfile ok)")" ;;
        range) IFS='|' read -r -a want <<<"$fixed"
               for kv in "${want[@]}"; do grep -qx "$kv" <<<"$saved" || e2e_fail "$what: no $kv in: $saved"; done ;;
    esac
    if [ "$kind" = ansi ] || [ "$kind" = utf16 ]; then
        IFS='|' read -r -a want <<<"$values"
        for kv in "${want[@]}"; do grep -qxF "$kv" <<<"$saved" || e2e_fail "$what: $kv not kept in: $saved"; done
    fi
}

# each STEP: the step on every kind of file of every saver.
each() {
    for name in tizmo_32 kvsave hexsav reelix; do
        saver "$name"
        for kind in ansi utf16 huge garbage range; do
            what="$name, $kind"
            make_ini "$kind"
            "$1"
        done
    done
}

# The full-screen starts first: on a screen without a window manager, a saver started
# after a dialog had the keyboard focus takes the focus's return for a deactivation.
each full_start
each dialog_ok
e2e_pass
