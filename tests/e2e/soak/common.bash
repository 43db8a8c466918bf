# A saver runs in an ordinary window on Xvfb for SOAK_SECONDS (20 unless set; scripts/soak
# runs minutes), with its resident memory sampled every second, then Escape ends it the
# ordinary way so the leak checker sees everything freed. Source after lib.sh, then call
#   soak_run NAME PROGRAM [ARGS...]
#
# The leak checker: a sanitized build brings LeakSanitizer (scripts/soak uses one); with
# SOAK_VALGRIND=1, valgrind's memcheck on a plain build (too slow for hexsav's software GL).
# Without either only the memory figures are checked. The figures go to $SOAK_REPORT.

SOAK_SECONDS="${SOAK_SECONDS:-20}"
e2e_need xdotool

# (grep reads all of nm's output: an early exit would fail the pipe.)
soak_sanitized() { nm -D "$1" 2>/dev/null | grep " __asan_init$" >/dev/null; }

soak_rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null; }

# soak_run NAME PROGRAM [ARGS...]
soak_run() {
    local name="$1" bin="$2"; shift 2
    local checker=none wrap=()
    if soak_sanitized "$bin"; then
        checker=lsan
        # A small quarantine: freed memory held back by ASan would read as growth.
        export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1:quarantine_size_mb=1:thread_local_quarantine_size_kb=64"
        # The GL driver is unloaded before the leak check, which then cannot name it for
        # the suppressions: loaded from the start, it stays.
        if [ -n "${SOAK_GL:-}" ]; then
            local driver
            for driver in /usr/lib/*/dri/swrast_dri.so /usr/lib/dri/swrast_dri.so; do
                [ -f "$driver" ] && wrap=(env LD_PRELOAD="$driver") && break
            done
        fi
        export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$E2E_SOURCE_DIR/scripts/lsan.supp:print_suppressions=0}"
    elif [ "${SOAK_VALGRIND:-0}" = 1 ]; then
        e2e_need valgrind
        checker=memcheck
        # Definite leaks and memory errors fail; what Mesa, LLVM and fontconfig keep till
        # the end is "still reachable" or "possibly lost", which is theirs.
        wrap=(valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite
              --errors-for-leak-kinds=definite --error-exitcode=99 --track-origins=no
              --num-callers=30 --suppressions="$E2E_SOURCE_DIR/tests/e2e/soak/memcheck.supp" --log-file="$E2E_TMP/memcheck.$name.txt")
    fi
    e2e_log "$name: $SOAK_SECONDS s, leak check: $checker"

    e2e_start "$name" "${wrap[@]}" "$bin" "$@" --window
    local pid; pid="$(e2e_pid "$name")"
    local limit=20
    [ "$checker" = memcheck ] && limit=90
    local win
    win=$(e2e_wait_window "${SOAK_WINDOW:?}" "$limit")

    # RSS every second; the first third is the warm-up (caches, first pictures, JIT).
    # It has drawn once a screenshot shows anything; looked for each second until then.
    local samples=() t rss drawn=0
    for t in $(seq "$SOAK_SECONDS"); do
        e2e_running "$name" || e2e_fail "$name ended by itself after ${t}s"
        rss="$(soak_rss_kb "$pid")"
        [ -n "$rss" ] && samples+=("$rss")
        if [ "$drawn" = 0 ] && [ "$(e2e_shotstat count "$(e2e_shot "soak.$name")")" -gt 100 ]; then
            drawn=1
        fi
        [ -n "${SOAK_HOOK:-}" ] && "$SOAK_HOOK" "$t"
        sleep 1
    done
    [ "$drawn" = 1 ] || e2e_fail "$name drew nothing"

    xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win" 2>/dev/null || true
    xdotool key --window "$win" Escape 2>/dev/null || true
    if ! e2e_wait_exit "$name" "$limit"; then
        e2e_fail "$name did not end on Escape"
    fi

    local n=${#samples[@]}
    [ "$n" -ge 3 ] || e2e_fail "too few memory samples ($n)"
    local warm=$(( n / 3 ))
    local start="${samples[$warm]}" end="${samples[$((n - 1))]}" peak=0
    for rss in "${samples[@]:$warm}"; do [ "$rss" -gt "$peak" ] && peak="$rss"; done
    local growth=$(( end - start ))
    # Flat: after the warm-up, at most 2 MB or 5 % more (allocator and driver slack).
    local allowed=$(( start / 20 ))
    [ "$allowed" -lt 2048 ] && allowed=2048
    local line="$name: RSS ${samples[0]} kB at 1 s, $start kB after warm-up, $end kB at the end (peak $peak kB), growth $growth kB; leak check $checker"
    e2e_log "$line"
    e2e_log "RSS samples (kB): ${samples[*]}"

    local leaks=ok
    case "$checker" in
        lsan)
            [ "$E2E_STATUS" = 0 ] || leaks="exit status $E2E_STATUS"
            grep -q "LeakSanitizer\|AddressSanitizer\|runtime error" "$(e2e_logfile "$name")" && leaks="sanitizer report"
            ;;
        memcheck)
            local report="$E2E_TMP/memcheck.$name.txt"
            sed -n '/HEAP SUMMARY/,$p' "$report" >&2
            [ "$E2E_STATUS" != 99 ] || leaks="memcheck found errors or definite leaks"
            grep -q "ERROR SUMMARY: 0 errors" "$report" || leaks="memcheck: $(grep -o 'ERROR SUMMARY: [0-9]* errors' "$report")"
            ;;
    esac
    [ -n "${SOAK_REPORT:-}" ] && echo "$line; $leaks" >>"$SOAK_REPORT"
    [ "$leaks" = ok ] || { cat "$(e2e_logfile "$name")" >&2; e2e_fail "$name: $leaks"; }
    [ "$E2E_STATUS" = 0 ] || e2e_fail "$name ended with status $E2E_STATUS"
    # Under valgrind the figures are valgrind's own as much as the saver's.
    [ "$checker" = memcheck ] || [ "$growth" -le "$allowed" ] || e2e_fail "$name: memory grew by $growth kB after the warm-up (allowed $allowed kB)"
}
