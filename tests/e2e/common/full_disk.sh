#!/usr/bin/env bash
# requires: tizmo_32_saver hexsav kvpack rlx kvsave
# Every writer on a full disk: it exits 1 with one message that names the file once, the
# old file stays byte for byte and nothing else is left behind. With room again the same
# command replaces the file. The disk is a small tmpfs in a mount namespace of the test's own.
if [ -z "${E2E_FULL_DISK_INSIDE:-}" ]; then
    if [ "$(id -u)" = 0 ] && unshare --mount true 2>/dev/null; then
        E2E_FULL_DISK_INSIDE=1 exec unshare --mount "$BASH" "$0" "$@"
    fi
    echo "[common.full_disk] SKIP: a tmpfs of the test's own needs root (a mount namespace)" >&2
    exit 77
fi
source "$(dirname "$0")/../lib.sh"
e2e_need convert
unset DISPLAY
disk="$E2E_TMP/disk"
cd "$E2E_TMP"

kvpack="$(e2e_bin kvpack)" rlx="$(e2e_bin rlx)" player="$(e2e_bin kvsave)"
convert -size 24x16 xc:navy -fill orange -draw "rectangle 2,2 9,9" small.png
printf 'title Poisson\nbackground solid #204060\nsprite small.png x=4 y=4\n' >scene.txt
"$kvpack" build scene.txt -o saver --player "$player" >/dev/null || e2e_fail "kvpack build failed"
"$kvpack" extract saver -o scene >/dev/null || e2e_fail "kvpack extract failed"
"$rlx" create -o anim.rlx small.png small.png >/dev/null || e2e_fail "rlx create failed"
# Room for the largest output, a saver, and then some.
mkdir -p "$disk"
mount -t tmpfs -o size=$(($(stat -c %s saver) * 2 + (1 << 20))) tmpfs "$disk" || e2e_skip "cannot mount a tmpfs"
trap 'umount "$disk"; e2e_cleanup' EXIT

# program | what it writes in $disk | command
cases=(
    "tizmo_32|out.png|$(e2e_bin tizmo_32) --render $disk/out.png --size 64x48"
    "hexsav|out.png|$(e2e_bin hexsav) --render $disk/out.png --size 64x48 --frames 2"
    "kvpack render|out.png|$kvpack render saver --size 64x48 -o $disk/out.png"
    "kvpack build|saver|$kvpack build scene.txt -o $disk/saver --player $player"
    "kvpack pack|saver|$kvpack pack --scene scene -o $disk/saver --player $player"
    "kvpack extract|scene|$kvpack extract saver -o $disk/scene"
    "rlx create|anim.rlx|$rlx create -o $disk/anim.rlx small.png"
    "rlx extract|frames/frame-0000.png|$rlx extract anim.rlx $disk/frames"
)
# The old file, then a filler that takes every page left.
fill() {
    rm -rf "${disk:?}"/*
    mkdir -p "$(dirname "$disk/$1")"
    head -c 3000 /dev/urandom >"$disk/$1"
    cp "$disk/$1" old
    dd if=/dev/zero of="$disk/filler" bs=4k 2>/dev/null || true
    dd if=/dev/zero of="$disk/filler" bs=1 oflag=append conv=notrunc 2>/dev/null || true
}
listing() { (cd "$disk" && find . -mindepth 1 | sort | paste -sd' ' -); }

for c in "${cases[@]}"; do
    IFS='|' read -r name file command <<<"$c"
    fill "$file"
    before="$(listing)"
    status=0
    $command >out.log 2>err.log || status=$?
    [ "$status" = 1 ] || e2e_fail "$name on a full disk: exit $status, not 1: $(cat err.log)"
    cmp -s old "$disk/$file" || e2e_fail "$name on a full disk: the old $file was changed"
    [ "$(listing)" = "$before" ] || e2e_fail "$name on a full disk left files behind: $(listing)"
    [ "$(wc -l <err.log)" = 1 ] || e2e_fail "$name on a full disk: not one message: $(cat err.log)"
    grep -q "^${name%% *}[ :]" err.log || e2e_fail "$name: the message does not start with the program: $(cat err.log)"
    target="$disk/${file%%/*}"
    [ "$(grep -o -F "$target" err.log | wc -l)" = 1 ] \
        || e2e_fail "$name: the message does not name the file once: $(cat err.log)"
    grep -q "No space left on device" err.log || e2e_fail "$name: the message does not say the disk is full: $(cat err.log)"

    rm "$disk/filler"
    $command >out.log 2>err.log || e2e_fail "$name with room: $(cat err.log)"
    cmp -s old "$disk/$file" && e2e_fail "$name with room: the old $file was kept"
    [ "$(listing | tr ' ' '\n' | grep -c '/\.')" = 0 ] || e2e_fail "$name with room left a temporary file: $(listing)"
done
e2e_pass
