#!/usr/bin/env bash
# requires: reelix shotstat
# reelix plays its sample with its hand-off socket open, both neighbours this computer,
# while hostile datagrams arrive every second: memory stays flat, no leak, the socket
# is closed at the end. As root it runs in a network namespace of its own, so its port
# is free whatever else runs.
if [ "$(id -u)" = 0 ] && [ -z "${SOAK_NETNS:-}" ] && command -v unshare >/dev/null \
   && unshare -n true 2>/dev/null; then
    exec {host_netns}</proc/self/ns/net # where its X server starts (see e2e_start_xvfb)
    SOAK_NETNS=1 E2E_XVFB_NETNS=/proc/self/fd/$host_netns exec unshare -n bash "$0" "$@"
fi
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.bash"
[ -n "${SOAK_NETNS:-}" ] && ip link set lo up
e2e_xvfb 800x600
ini="$(e2e_config reelix/Reelix.ini)"
mkdir -p "$(dirname "$ini")"
# This computer is its own left neighbour, so that the datagrams below, all from
# 127.0.0.1, count as a neighbour's and are decoded. (What it hands on there comes back
# as an acknowledgement: the picture may go away for good; the soak is about memory.)
# Timed steps, not Fast: a Fast picture crosses the window in milliseconds and, handed to
# itself, is almost never on screen for the "drew something" check.
printf '[Config]\nBouncing=0\nFast=0\nAutoReverse=1\n[Network]\nLeft=127.0.0.1\n' >"$ini"

le32() { local v=$(( $1 & 0xffffffff )); printf "\\$(printf %03o $((v & 255)))\\$(printf %03o $(((v >> 8) & 255)))\\$(printf %03o $(((v >> 16) & 255)))\\$(printf %03o $(((v >> 24) & 255)))"; }
message() { le32 "$1"; le32 "$2"; le32 "$3"; }
# Every second one datagram: empty, one byte, too long, twelve random bytes, extreme
# fields, an unknown kind; and every sixth second a proper "enter at your left edge".
hostile() {
    local t="$1"
    if [ $(( t % 6 )) = 0 ]; then
        message 2 32768 1
    else
        case $(( t % 6 )) in
            1) case $(( t % 4 )) in 0) printf '' ;; 1) printf 'x' ;; *) head -c 1400 /dev/urandom ;; esac ;;
            2) head -c 12 /dev/urandom ;;
            3) message 2 2147483647 -2147483648 ;;
            4) message 1 -2147483648 2147483647 ;;
            5) message 7 -1 -1 ;;
        esac
    fi >/dev/udp/127.0.0.1/15878 2>/dev/null || true
}
SOAK_HOOK=hostile
SOAK_WINDOW="Reelix"
soak_run reelix "$(e2e_bin reelix)"
if grep -q "no network hand-off" "$(e2e_logfile reelix)"; then
    [ -n "${SOAK_NETNS:-}" ] && e2e_fail "reelix opened no socket: $(cat "$(e2e_logfile reelix)")"
    e2e_log "the port was taken: reelix ran without its socket"
fi
e2e_pass
