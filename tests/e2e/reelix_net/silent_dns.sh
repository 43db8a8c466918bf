#!/usr/bin/env bash
# requires: reelix rlx shotstat
# A neighbour's name whose name server never answers holds nothing up: the picture moves
# from the start, and a key ends the saver at once. The test runs in a network namespace
# of its own with only loopback, whose resolv.conf points at a listener that reads nothing.
if [ -z "${E2E_SILENT_DNS_INSIDE:-}" ]; then
    if [ "$(id -u)" = 0 ] && unshare --net --mount true 2>/dev/null; then
        exec {host_netns}</proc/self/ns/net # where its X server starts (see e2e_start_xvfb)
        E2E_SILENT_DNS_INSIDE=1 E2E_XVFB_NETNS=/proc/self/fd/$host_netns exec unshare --net --mount "$BASH" "$0" "$@"
    fi
    echo "[reelix_net.silent_dns] SKIP: network and mount namespaces need root" >&2
    exit 77
fi
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/../reelix/common.bash"
e2e_need perl
ip link set lo up || e2e_skip "cannot bring up loopback"

# The name server: bound on 127.0.0.1:53, so queries meet no refusal, and never read.
e2e_start dns perl -MIO::Socket::INET -e \
    'my $s = IO::Socket::INET->new(LocalAddr => "127.0.0.1:53", Proto => "udp") or die "cannot bind: $!\n"; sleep 600'
printf 'nameserver 127.0.0.1\noptions timeout:10 attempts:1\n' >"$E2E_TMP/resolv.conf"
mount --bind "$E2E_TMP/resolv.conf" /etc/resolv.conf || e2e_skip "cannot mount over /etc/resolv.conf"
dns_up() { grep -q ':0035 ' /proc/net/udp; }
e2e_until 5 dns_up || e2e_fail "the silent name server did not start"

e2e_xvfb 480x360
film="$E2E_TMP/solid.rlx"
reelix_test_animation "$film" 64x48 20
reelix_settings "$(e2e_config reelix/Reelix.ini)" "$film" Bouncing=1 Left=left.neighbour.example
e2e_start saver "$(e2e_bin reelix)" /s
e2e_wait_window Reelix >/dev/null

# Eight shots half a second apart: a loop held by the lookup shows one place only.
declare -A places=()
for i in $(seq 8); do
    box=$(e2e_shotstat bbox "$(e2e_shot "s$i")")
    [ "$box" != none ] && places["$box"]=1
    sleep 0.5
done
[ "${#places[@]}" -ge 6 ] || e2e_fail "the picture stood still: ${#places[@]} places in 8 shots"

e2e_running saver || e2e_fail "the saver ended by itself"
xdotool key x 2>/dev/null || true
e2e_wait_exit saver 2 || e2e_fail "still running 2 s after a key"
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
e2e_pass
