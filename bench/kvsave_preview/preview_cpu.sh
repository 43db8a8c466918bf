#!/usr/bin/env bash
# CPU that the kvsave sample uses while it previews at speed 100 in a 152 x 112 host
# window (the size of a settings program's preview pane), as a share of one core.
# Runs under Xvfb and reads the saver's CPU time from /proc; prints the percentage.
#   bench/kvsave_preview/preview_cpu.sh [BUILD_DIR] [SECONDS]
export SAVERS_BUILD_DIR="${1:-${SAVERS_BUILD_DIR:-$(cd "$(dirname "$0")/../.." && pwd)/build}}"
seconds="${2:-10}"
source "$(dirname "$0")/../../tests/e2e/lib.sh"
e2e_xvfb 1024x768
ini="$(e2e_config kvsave/kvss.ini)"
mkdir -p "$(dirname "$ini")"
printf '[settings]\nspeed=100\n' >"$ini"
host=$(e2e_host_window 152x112)
e2e_start saver "$(e2e_bin kvsave-sample)" /p "$host"
sleep 2
e2e_running saver || e2e_fail "the preview ended"
pid=$(e2e_pid saver)
hz=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
a=$(cpu_ticks "$pid"); sleep "$seconds"; b=$(cpu_ticks "$pid")
awk -v d=$((b - a)) -v s="$seconds" -v hz="$hz" 'BEGIN { printf "%.2f\n", 100 * d / hz / s }'
E2E_OK=1
