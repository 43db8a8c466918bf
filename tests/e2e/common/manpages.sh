#!/usr/bin/env bash
# requires: tizmo_32_saver kvsave hexsav reelix kvpack rlx
# Every manual page renders without a groff or man warning, has the conventional sections,
# and names every option its program's --help shows. No display is needed for it.
source "$(dirname "$0")/../lib.sh"
e2e_need man
unset DISPLAY
mandir="$E2E_SOURCE_DIR/packaging/man"
sections=("NAME" "SYNOPSIS" "DESCRIPTION" "OPTIONS" "FILES" "ENVIRONMENT" "EXIT STATUS" "SEE ALSO")

# page program: the program's --help, or "" for a page with no program built here
pages=("tizmo_32.6 tizmo_32" "kvsave.6 kvsave" "hexsav.6 hexsav" "reelix.6 reelix"
       "kvpack.1 kvpack" "rlx.1 rlx"
       "savers-add-to-xscreensaver.1 $E2E_SOURCE_DIR/packaging/add-to-xscreensaver")
for entry in "${pages[@]}"; do
    page="${entry%% *}"; program="${entry#* }"
    file="$mandir/$page"
    [ -f "$file" ] || e2e_fail "no manual page $page"
    text="$E2E_TMP/$page.txt"
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$file" >"$text" 2>"$E2E_TMP/$page.warnings" \
        || e2e_fail "man -l $page failed: $(cat "$E2E_TMP/$page.warnings")"
    [ ! -s "$E2E_TMP/$page.warnings" ] || e2e_fail "$page: $(cat "$E2E_TMP/$page.warnings")"
    for section in "${sections[@]}"; do
        grep -qx "\.SH \"\?$section\"\?" "$file" || e2e_fail "$page has no $section section"
    done
    case "$program" in /*) run=(bash "$program") ;; *) run=("$(e2e_bin "$program")") ;; esac
    "${run[@]}" --help >"$E2E_TMP/$page.help" 2>&1 || e2e_fail "$program --help failed"
    # The options of the usage and option lines (not those named in passing in prose).
    name="$(basename "$program")"
    options="$(grep -E "^[[:space:]]*(usage:|-|/|$name |savers-add-to-xscreensaver )" "$E2E_TMP/$page.help" \
               | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u)"
    [ -n "$options" ] || e2e_fail "$program --help shows no options"
    # man renders a hyphen as U+2010 in places: compare on plain hyphens.
    sed 's/\xe2\x80\x90/-/g; s/\xe2\x88\x92/-/g' "$text" >"$text.plain"
    for option in $options; do
        grep -qF -- "$option" "$text.plain" || e2e_fail "$page does not document $option"
    done
done
e2e_pass
