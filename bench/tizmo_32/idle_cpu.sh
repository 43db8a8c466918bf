#!/usr/bin/env bash
# CPU that tizmo_32 uses while it waits between pictures, as a share of one core.
# Runs the saver full screen under Xvfb with a long Delay and reads its CPU time from
# /proc over a stretch with no picture due, then over one between two pictures.
#   bench/tizmo_32/idle_cpu.sh [BUILD_DIR]
export SAVERS_BUILD_DIR="${1:-${SAVERS_BUILD_DIR:-$(cd "$(dirname "$0")/../.." && pwd)/build}}"
source "$(dirname "$0")/../../tests/e2e/lib.sh"
e2e_xvfb 1920x1080
ini="$(e2e_config tizmo_32/tizmoscr.ini)"
mkdir -p "$(dirname "$ini")"
hz=$(getconf CLK_TCK)

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
measure() { # PID SECONDS -> percent of one core
    local a b; a=$(cpu_ticks "$1"); sleep "$2"; b=$(cpu_ticks "$1")
    awk -v d=$((b - a)) -v s="$2" -v hz="$hz" 'BEGIN { printf "%.2f", 100 * d / hz / s }'
}

# 1. Waiting for the first picture (the waiting text is shown).
printf '[Settings]\nDelay=30\n' >"$ini"
e2e_start wait "$(e2e_bin tizmo_32)" /s
e2e_wait_window "ScreenSaver.TZMSAV32" 10 >/dev/null
sleep 1
pid=$(e2e_pid wait)
first=$(measure "$pid" 20)
kill "$pid"; e2e_wait_exit wait 3 || true

# 2. Between pictures: Delay 8, measured from 1 s after the first picture to 1 s before the next.
printf '[Settings]\nDelay=8\n' >"$ini"
e2e_start between "$(e2e_bin tizmo_32)" /s
e2e_wait_window "ScreenSaver.TZMSAV32" 10 >/dev/null
sleep 10
pid=$(e2e_pid between)
between=$(measure "$pid" 5)
kill "$pid"; e2e_wait_exit between 3 || true

echo "tizmo_32 CPU while waiting for the first picture: ${first}% of one core (20 s)"
echo "tizmo_32 CPU between two pictures:               ${between}% of one core (5 s)"
awk -v a="$first" -v b="$between" 'BEGIN { exit !(a < 1 && b < 1) }' || { echo "over the 1% target"; exit 1; }
e2e_pass
