#!/usr/bin/env bash
# requires: kvpack kvsave_sample
# savers-add-to-xscreensaver on ~/.xscreensaver texts as xscreensaver-settings 6.06 writes
# them (entries wrapped over lines, tabs, GL:, disabled "-" entries, options), in every
# order of adding and removing: nothing else changes, nothing of ours is left after
# --remove, adding twice adds nothing, and only changes are reported. No display needed.
# A kvpack saver of one's own gets its Settings panel written beside it.
source "$(dirname "$0")/../lib.sh"
tool="$E2E_SOURCE_DIR/packaging/add-to-xscreensaver"
hack="$E2E_TMP/hack"
mkdir -p "$hack"
for n in tizmo_32 kvsave-sample hexsav reelix; do printf '#!/bin/sh\n' >"$hack/$n"; chmod +x "$hack/$n"; done
run() { SAVERS_HACKDIR="$hack" PATH="$E2E_BUILD_DIR/bin:$PATH" bash "$tool" --file "$E2E_TMP/list" "$@"; }

# A case: the file with ours in it, lines of ours marked "@" (or "@@" for a last line of
# the list, which --remove leaves blank so the line before it ends the list). HACK is the
# hack folder. The same file without them is what --remove must leave.
with_ours() { sed -e 's/^@@//' -e 's/^@//' -e "s|HACK|$hack|g"; }
without_ours() { sed -e '/^@@/c\' -e '' -e '/^@/d' -e "s|HACK|$hack|g"; }

settings_head='# XScreenSaver Preferences File
# Written by xscreensaver-settings 6.06 for root on Sat Jan  2 14:33:13 2027.
# https://www.jwz.org/xscreensaver/

timeout:	1:00:00
mode:		one
selected:	0
textProgram:	fortune
'
settings_tail='

pointerHysteresis:  10
authWarningSlack:   20
'
cases=()
# 1: written by xscreensaver-settings after a panel's Save: TIZMO wrapped with options,
# a disabled GL hexsav wrapped, reelix as a bare name on the hack path.
cases+=("${settings_head}
programs:								      \\
@		       \"TIZMO\" 	HACK/tizmo_32	      \\
@				  --root --no-name --delay 5		    \\n\\
				maze --root				    \\n\\
- GL: 				superquadrics --root			    \\n\\
@- GL: 		       \"Zindor\" 	HACK/hexsav		      \\
@				  --root --model cube --surface texture	    \\n\\
		  \"Qix (solid)\" 	qix --root --solid --segments 100	    \\n\\
-				noseguy --root				    \\n\\
@				reelix --root --bouncing		    \\n\\
				attraction --root			    \\n\\
-		       \"Aquarelle\" 	/opt/other/kvsave-sample --root	    \\n\\
${settings_tail}")
# 2: none of ours, the list as it starts from the system's (app-defaults) one, whose last
# entry ends the list without a backslash.
cases+=("${settings_head}
programs:								      \\
				maze -root				    \\n\\
- GL:				superquadrics -root			    \\n\\
				zoom -root				    \\n
${settings_tail}")
# 3: ours first and last, the last ending the list; twice the same saver (as an older
# version of the tool could leave it).
cases+=("programs:	\\
@	\"Reelix\"	HACK/reelix --root	\\n\\
	maze -root	\\n\\
@	\"Reelix\"	HACK/reelix --root --fast	\\n\\
@	\"Aquarelle\" HACK/kvsave-sample	\\
@	  --root --speed 40	\\n\\
@@	GL: \"Zindor\" HACK/hexsav --root	\\n
lock:	False")
# 4: an empty list.
cases+=("programs:
lock:	False")

# Exactly the same text; an emptied list may differ in its layout only ("programs:" alone,
# or continued onto a blank line).
same_list() {
    cmp -s "$1" "$2" && return 0
    local flat='/^programs:/{:a;/\\$/{N;s/\\\n//;ba};s/[[:space:]]//g}'
    [ "$(sed -e "$flat" "$1" | grep -v '^$')" = "$(sed -e "$flat" "$2" | grep -v '^$')" ] && return 0
    diff -u "$1" "$2" >&2
    return 1
}
ours_left() { grep -F "$hack/" "$E2E_TMP/list" || grep -E '(^|[[:space:]])(reelix|tizmo_32|hexsav) --root' "$E2E_TMP/list"; }
entries_of() {   # how many entries run $hack/NAME
    sed -e ':a' -e '/\\$/N; s/\\\n/ /; ta' "$E2E_TMP/list" | tr -s ' \t' ' ' | grep -cE -- "(^| |$hack/)$1 --root" || true
}
four_once() {
    local n
    for n in tizmo_32 kvsave-sample hexsav reelix; do
        [ "$(entries_of "$n")" -ge 1 ] || e2e_fail "case $c: $n is not in the list after adding: $(cat "$E2E_TMP/list")"
    done
}

for c in "${!cases[@]}"; do
    printf '%s\n' "${cases[$c]}" | with_ours >"$E2E_TMP/start"
    printf '%s\n' "${cases[$c]}" | without_ours >"$E2E_TMP/clean"
    ours=$(printf '%s\n' "${cases[$c]}" | grep -c '^@' || true)
    for order in "remove remove" "add add remove" "remove add remove" "add remove add remove" "add remove remove"; do
        cp "$E2E_TMP/start" "$E2E_TMP/list"
        rm -f "$E2E_TMP/list.bak"
        removed_once=0 added_once=0
        for step in $order; do
            cp "$E2E_TMP/list" "$E2E_TMP/before"
            if [ "$step" = add ]; then run >"$E2E_TMP/out"; else run --remove >"$E2E_TMP/out"; fi
            if cmp -s "$E2E_TMP/before" "$E2E_TMP/list"; then
                [ ! -s "$E2E_TMP/out" ] || e2e_fail "case $c, $order: $step changed nothing but said: $(cat "$E2E_TMP/out")"
            else
                [ -s "$E2E_TMP/out" ] || e2e_fail "case $c, $order: $step changed the file silently"
                cmp -s "$E2E_TMP/before" "$E2E_TMP/list.bak" || e2e_fail "case $c, $order: the backup is not the file before $step"
            fi
            if [ "$step" = add ]; then
                four_once
                # the savers already there stay as they were, once each
                if [ "$added_once" = 1 ]; then
                    cmp -s "$E2E_TMP/before" "$E2E_TMP/list" || e2e_fail "case $c, $order: adding again changed the list: $(diff "$E2E_TMP/before" "$E2E_TMP/list")"
                fi
                added_once=1
                grep -q "^added: " "$E2E_TMP/out" || [ "$(grep -c . "$E2E_TMP/out" || true)" = 0 ]
            else
                added_once=0
                same_list "$E2E_TMP/clean" "$E2E_TMP/list" || e2e_fail "case $c, $order: --remove did not leave exactly the others"
                if ours_left; then e2e_fail "case $c, $order: ours are left"; fi
                if [ "$removed_once" = 0 ] && [ "$step" = remove ] && [ "$order" = "remove remove" ]; then
                    [ "$(grep -c '^removed: ' "$E2E_TMP/out" || true)" -ge 1 ] || [ "$ours" = 0 ] \
                        || e2e_fail "case $c: --remove reported nothing"
                    removed_once=1
                fi
            fi
        done
    done
    # Adding to the file as it is keeps every other line in its place.
    cp "$E2E_TMP/clean" "$E2E_TMP/list"
    run >/dev/null
    [ "$(grep -vF "$hack/" "$E2E_TMP/list" | grep -vx 'programs:[[:space:]]*\\' | grep -v '^$')" = "$(grep -vx 'programs:[[:space:]]*\\\?' "$E2E_TMP/clean" | grep -v '^$')" ] \
        || e2e_fail "case $c: adding changed other lines: $(diff "$E2E_TMP/clean" "$E2E_TMP/list")"
done

# A file without a list stands for the system's: the new list holds it and ours.
if [ -r /etc/X11/app-defaults/XScreenSaver ]; then
    printf 'lock:\tFalse\n' >"$E2E_TMP/list"
    run >/dev/null
    four_once
    grep -q 'maze --\?root' "$E2E_TMP/list" || e2e_fail "the system's hacks are not in the new list"
    run --remove >/dev/null
    if ours_left; then e2e_fail "ours are left in the system's list"; fi
fi

# One saver named: only it goes in or out.
printf '%s\n' "${cases[0]}" | with_ours >"$E2E_TMP/list"
run --remove reelix >"$E2E_TMP/out"
[ "$(grep -c '^removed: ' "$E2E_TMP/out")" = 1 ] || e2e_fail "--remove reelix: $(cat "$E2E_TMP/out")"
[ "$(entries_of tizmo_32)" = 1 ] || e2e_fail "--remove reelix took TIZMO out"
grep -q 'reelix --root' "$E2E_TMP/list" && e2e_fail "--remove reelix left it"
# A link (to one's dotfiles) stays a link; its target changes.
printf 'programs:\t\\\n\tmaze -root\t\\n\n' >"$E2E_TMP/real"
ln -sf real "$E2E_TMP/link"
SAVERS_HACKDIR="$hack" bash "$tool" --file "$E2E_TMP/link" tizmo_32 >/dev/null
[ -L "$E2E_TMP/link" ] && grep -q "$hack/tizmo_32 --root" "$E2E_TMP/real" || e2e_fail "the link was replaced, or its target not changed"
run --version | grep -q '^savers-add-to-xscreensaver ' || e2e_fail "no --version"

# A kvpack saver of one's own: its Settings panel is written beside it, titled with the
# scene's title, with the speed slider and the scene's notice, and the tool says how to
# install it.
mkdir -p "$E2E_TMP/bin"
cp "$(e2e_bin kvsave-sample)" "$E2E_TMP/bin/myscene"
printf 'programs:	\\\n	maze -root	\\n\n' >"$E2E_TMP/list"
run "$E2E_TMP/bin/myscene" >"$E2E_TMP/out"
xml="$E2E_TMP/bin/myscene.xml"
[ -f "$xml" ] || e2e_fail "no panel beside the saver: $(cat "$E2E_TMP/out")"
grep -qF "sudo sh -c \"install -m 644 '$xml' /usr/share/xscreensaver/config/ && ln -sf kvsave.6.gz /usr/share/man/man6/myscene.6.gz\"" "$E2E_TMP/out" \
    || e2e_fail "no install command: $(cat "$E2E_TMP/out")"
grep -q '<screensaver name="myscene" _label="Aquarelle">' "$xml" || e2e_fail "panel: $(head -3 "$xml")"
grep -q 'arg="--speed %"' "$xml" || e2e_fail "the panel has no speed slider"
grep -q "Scène d'exemple" "$xml" || e2e_fail "the panel has not the scene's notice"
grep -q 'kvsave(6)' "$xml" || e2e_fail "the panel names no manual page"
grep -q "\"Aquarelle\" $E2E_TMP/bin/myscene --root" "$E2E_TMP/list" || e2e_fail "myscene not in the list"
run "$E2E_TMP/bin/myscene" >"$E2E_TMP/out"
[ ! -s "$E2E_TMP/out" ] || e2e_fail "adding again, with the same panel beside it, said: $(cat "$E2E_TMP/out")"
# A path XScreenSaver would split at a blank or hand to the shell is refused, the list
# left as it was.
for odd in "my bin/scene" 'a$b' "x;y"; do
    mkdir -p "$(dirname "$E2E_TMP/bin/$odd")"
    cp "$E2E_TMP/bin/myscene" "$E2E_TMP/bin/$odd"
    cp "$E2E_TMP/list" "$E2E_TMP/before"
    status=0
    run "$E2E_TMP/bin/$odd" >"$E2E_TMP/out" 2>&1 || status=$?
    [ "$status" = 1 ] && grep -q "blanks or shell characters" "$E2E_TMP/out" \
        || e2e_fail "$odd: exit $status: $(cat "$E2E_TMP/out")"
    cmp -s "$E2E_TMP/before" "$E2E_TMP/list" || e2e_fail "$odd: the list changed"
done
# A scene with a title and no notice: the title once, no notice made of it.
"$E2E_BUILD_DIR/bin/kvpack" extract "$E2E_TMP/bin/myscene" -o "$E2E_TMP/scene" >/dev/null
"$E2E_BUILD_DIR/bin/kvpack" pack --scene "$E2E_TMP/scene" --title Lonely -o "$E2E_TMP/bin/lonely" >/dev/null
run "$E2E_TMP/bin/lonely" >/dev/null
[ "$(grep -c '^Lonely$' "$E2E_TMP/bin/lonely.xml")" = 1 ] || e2e_fail "a title alone: $(cat "$E2E_TMP/bin/lonely.xml")"
e2e_pass
