#!/usr/bin/env bash
# requires: tizmo_32_saver kvsave_sample hexsav reelix
# An X server that takes the connection and never answers: every saver, in every mode and
# in its settings dialog, gives up after 10 seconds with a message and exit status 1.
source "$(dirname "$0")/../lib.sh"
e2e_need perl
e2e_need timeout

# Listening is enough: the kernel takes the connection, and nothing ever reads it.
e2e_start display perl -MIO::Socket::INET -e '
    $| = 1;
    for my $n (40 .. 99) {
        my $s = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => 6000 + $n, Listen => 64, ReuseAddr => 1)
            or next;
        print "$n\n";
        sleep 600;
        exit 0;
    }
    die "no free port from 6040 to 6099\n";'
log="$(e2e_logfile display)"
e2e_until 5 grep -q '^[0-9]' "$log" || e2e_fail "the silent display did not start: $(cat "$log")"
export DISPLAY="127.0.0.1:$(head -n1 "$log")"

# All at once: each run ends by itself, or is stopped at 20 s and counted as hung.
runs=() pids=()
for p in tizmo_32 kvsave-sample hexsav reelix; do
    for mode in /s --window --root /c; do
        run="$p ${mode#--}"; file="$E2E_TMP/run-${p}-${mode//[\/-]/}"
        (
            start=$(date +%s%N) status=0
            timeout -k 2 20 "$(e2e_bin "$p")" "$mode" >"$file.out" 2>&1 || status=$?
            echo "$status $((($(date +%s%N) - start) / 1000000))" >"$file.status"
        ) &
        e2e_track $!
        pids+=($!)
        runs+=("$p|$mode|$file")
    done
done
wait "${pids[@]}"

failures=0
for r in "${runs[@]}"; do
    IFS='|' read -r p mode file <<<"$r"
    read -r status ms <"$file.status"
    why=""
    [ "$status" = 1 ] || why="exit $status, not 1"
    [ "$ms" -le 12000 ] || why="$why; ended after $ms ms"
    grep -q "^$p: .*did not answer within 10 seconds" "$file.out" || why="$why; no message naming the program and the wait"
    if [ -n "$why" ]; then
        e2e_log "FAILED: $p $mode: ${why#; }: $(tr '\n' ' ' <"$file.out")"
        failures=$((failures + 1))
    fi
done
[ "$failures" = 0 ] || e2e_fail "$failures of ${#runs[@]} runs waited on the silent display"
e2e_pass
