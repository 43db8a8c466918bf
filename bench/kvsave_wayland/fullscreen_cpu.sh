#!/usr/bin/env bash
# CPU that the kvsave sample uses full screen at 1920 x 1080, as a share of one core, on a
# headless sway (Wayland, wl_shm) and on Xvfb (X11, MIT-SHM), one after the other in one
# run; reads the saver's CPU time from /proc. Prints "WAYLAND X11" percentages.
#   bench/kvsave_wayland/fullscreen_cpu.sh [BUILD_DIR] [SECONDS]
export SAVERS_BUILD_DIR="${1:-${SAVERS_BUILD_DIR:-$(cd "$(dirname "$0")/../.." && pwd)/build}}"
seconds="${2:-10}"
source "$(dirname "$0")/../../tests/e2e/lib.sh"
source "$(dirname "$0")/../../tests/e2e/wayland/sway.bash"
ini="$(e2e_config kvsave/kvss.ini)"
mkdir -p "$(dirname "$ini")"
printf '[settings]\nspeed=100\n' >"$ini"
hz=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# share NAME: the saver NAME's CPU over $seconds, after 2 s to settle.
share() {
    sleep 2
    e2e_running "$1" || e2e_fail "$1 ended"
    local pid a b
    pid=$(e2e_pid "$1")
    a=$(cpu_ticks "$pid"); sleep "$seconds"; b=$(cpu_ticks "$pid")
    awk -v d=$((b - a)) -v s="$seconds" -v hz="$hz" 'BEGIN { printf "%.2f", 100 * d / hz / s }'
}
wl_sway 1 1920x1080
e2e_start wayland wl_exec "$(e2e_bin kvsave-sample)" /s
wayland=$(share wayland)
e2e_xvfb 1920x1080
e2e_start x11 "$(e2e_bin kvsave-sample)" /s --backend x11
x11=$(share x11)
echo "$wayland $x11"
E2E_OK=1
