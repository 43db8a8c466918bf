#!/usr/bin/env bash
# requires: kvpack rlx kvsave
# The tools' command-line conventions: --version, the exit statuses 0 done, 1 failed,
# 2 usage (a usage line and the error on stderr, nothing on stdout), "-" for standard
# input and output, and progress only when stderr is a terminal.
source "$(dirname "$0")/../lib.sh"
e2e_need convert
e2e_need script
unset DISPLAY
kvpack="$(e2e_bin kvpack)" rlx="$(e2e_bin rlx)" player="$(e2e_bin kvsave)"
cd "$E2E_TMP"
version="$(sed -n 's/^project([a-z_]* VERSION \([0-9.]*\).*/\1/p' "$E2E_SOURCE_DIR/CMakeLists.txt")"
[ -n "$version" ] || e2e_fail "no project version in CMakeLists.txt"

convert -size 24x16 xc:navy -fill orange -draw "rectangle 2,2 9,9" small.png
printf 'title Poisson\nnotice Un seul\nbackground solid #204060\n' >scene.txt
"$kvpack" build scene.txt -o saver --player "$player" >build.log 2>&1 || e2e_fail "build failed: $(cat build.log)"
"$rlx" create -o anim.rlx small.png >create.log 2>&1 || e2e_fail "create failed: $(cat create.log)"

# STATUS STDOUT-PATTERN STDERR-PATTERN COMMAND... (a pattern "-" asks for no output at all)
failures=0
check() {
    local want="$1" out_pattern="$2" err_pattern="$3"; shift 3
    local status=0
    "$@" >out.log 2>err.log </dev/null || status=$?
    local why=""
    [ "$status" = "$want" ] || why="exit $status, not $want"
    if [ "$out_pattern" = - ]; then [ ! -s out.log ] || why="$why; stdout not empty"
    else grep -Eq -- "$out_pattern" out.log || why="$why; stdout lacks /$out_pattern/"; fi
    if [ "$err_pattern" = - ]; then [ ! -s err.log ] || why="$why; stderr not empty"
    else grep -Eq -- "$err_pattern" err.log || why="$why; stderr lacks /$err_pattern/"; fi
    if [ "$want" = 2 ] && ! grep -q '^usage: ' err.log; then why="$why; no usage line"; fi
    if [ -n "$why" ]; then
        e2e_log "FAILED: $*: ${why#; }"; sed 's/^/    out: /' out.log >&2; sed 's/^/    err: /' err.log >&2
        failures=$((failures + 1))
    fi
}
usage_of() { echo "^usage: $1"; }

for tool in kvpack rlx; do
    t="$(e2e_bin $tool)"
    check 0 "^$tool $version\$" - "$t" --version
    check 0 "usage: $tool " - "$t" --help
    check 0 "usage: $tool " - "$t" help
    check 2 - "^$tool: no command given\$" "$t"
    check 2 - "^$tool: unknown command \"frobnicate\"\$" "$t" frobnicate
    check 2 - "^$tool info: " "$t" info
    check 2 - "^$tool info: .*--bogus" "$t" info anim.rlx --bogus
    check 1 - "^$tool: .*nothing-here" "$t" info nothing-here
done
check 0 "Usage: kvpack build" - "$kvpack" build --help
check 2 - "^kvpack build: --output is required" "$kvpack" build scene.txt
check 2 - "^kvpack render: --size: wants WxH" "$kvpack" render saver --size 0x0 -o out.png
check 2 - "^kvpack render: --ticks" "$kvpack" render saver --size 8x8 --ticks -1 -o out.png
check 2 - "^kvpack render: --seed" "$kvpack" render saver --size 8x8 --seed 4294967296 -o out.png
check 2 - "^kvpack pack: standard input can be the scene or the player" "$kvpack" pack --scene - --player - -o x
check 1 - "^kvpack: .*no scene slot" "$kvpack" build scene.txt -o x --player scene.txt
check 2 - "^rlx create: INPUT is required" "$rlx" create -o x.rlx
check 2 - "^rlx create: --fps" "$rlx" create -o x.rlx --fps 0 small.png
check 2 - "^rlx create: --depth" "$rlx" create -o x.rlx --depth 3 small.png
check 2 - "^rlx create: --fps excludes --interval" "$rlx" create -o x.rlx --fps 5 --interval 10 small.png
check 2 - "^rlx create: standard input can be one of the inputs" "$rlx" create -o x.rlx - -
check 1 - "^rlx create: missing.png" "$rlx" create -o x.rlx missing.png
check 2 - "^rlx extract: DIR is required" "$rlx" extract anim.rlx
check 2 - "^rlx create: --name: at most 12 bytes" "$rlx" create -o x.rlx --name ABCDEFGHIJKLM small.png
# A picture is named as one, without what the scene reader made of its bytes.
check 1 - "^kvpack: small.png is a PNG picture, not a kvsave scene or finished saver \\(kvpack build makes one from pictures\\)$" "$kvpack" info small.png
check 1 - "^kvpack: scene.txt is not a kvsave scene" "$kvpack" info scene.txt
# A command's help names the values, not CLI11's types, ranges and exclusions.
for command in "$rlx create" "$rlx extract" "$kvpack build" "$kvpack render" "$kvpack pack"; do
    $command --help >out.log 2>&1 || e2e_fail "$command --help failed"
    ! grep -E "REQUIRED|Excludes|:INT|:\{|TEXT" out.log || e2e_fail "$command --help shows raw lines"
done
[ ! -e x.rlx ] && [ ! -e x ] || e2e_fail "a failed run left its output behind"
[ "$failures" = 0 ] || e2e_fail "$failures command lines misbehaved"

# "-": standard input and output. Summaries then go to stderr, so stdout holds the file.
"$rlx" create -o - - <small.png >piped.rlx 2>piped.err || e2e_fail "rlx create -o - - failed: $(cat piped.err)"
[ ! -e ./- ] || e2e_fail "rlx create -o - made a file named \"-\""
grep -q "^standard output: 1 frames, 24 x 16 pixels" piped.err || e2e_fail "no summary on stderr: $(cat piped.err)"
cmp -s piped.rlx anim.rlx || { "$rlx" info piped.rlx >/dev/null || e2e_fail "the piped animation is unreadable"; }
"$rlx" info - <piped.rlx >info.log || e2e_fail "rlx info - failed"
grep -q "24 x 16 pixels" info.log || e2e_fail "rlx info - read the wrong thing: $(cat info.log)"
"$rlx" extract - frames <piped.rlx >/dev/null || e2e_fail "rlx extract - failed"
[ "$(compare -metric AE small.png frames/frame-0000.png null: 2>&1)" = 0 ] || e2e_fail "the frame came back changed"
"$rlx" create -o - small.png >named.rlx 2>/dev/null || e2e_fail "rlx create -o - small.png failed"
"$rlx" info named.rlx | grep -q '^name: "small"$' || e2e_fail "-o - lost the name: $("$rlx" info named.rlx | grep name)"

"$kvpack" build - -o - --player "$player" <scene.txt >piped-saver 2>build.err || e2e_fail "kvpack build - -o - failed"
grep -q '^standard output: "Poisson", 0 sprites on a solid colour' build.err || e2e_fail "no build summary: $(cat build.err)"
"$kvpack" info - <piped-saver >info.log || e2e_fail "kvpack info - failed"
grep -q 'title and notice: "Poisson|Un seul"' info.log || e2e_fail "wrong saver through the pipes: $(cat info.log)"
grep -q 'solid colour: #204060' info.log || e2e_fail "the colour does not read as written: $(cat info.log)"
"$kvpack" extract - -o - <piped-saver >scene.kvs || e2e_fail "kvpack extract - -o - failed"
"$kvpack" pack --scene - --title Autre -o - --player "$player" <scene.kvs >repacked 2>/dev/null || e2e_fail "kvpack pack --scene - failed"
"$kvpack" info repacked | grep -q 'title and notice: "Autre"' || e2e_fail "pack from standard input lost the title"
"$kvpack" pack --scene scene.kvs --title Autre -o repacked2 --player "$player" >pack.out || e2e_fail "kvpack pack failed"
grep -q '^repacked2: "Autre", 0 sprites' pack.out || e2e_fail "pack does not report the new title: $(cat pack.out)"
"$kvpack" render - --size 32x24 -o - <piped-saver >render.png || e2e_fail "kvpack render - -o - failed"
[ "$(identify -format %wx%h render.png)" = 32x24 ] || e2e_fail "render -o - wrote no 32x24 PNG"
"$kvpack" build scene.txt -o built --player "$player" >build.out || e2e_fail "build failed"
grep -q '^built: "Poisson", 0 sprites on a solid colour, [0-9]* bytes of scene, [0-9]* bytes$' build.out \
    || e2e_fail "no build summary on stdout: $(cat build.out)"

# Binary output is not written to a terminal.
status=0; script -qec "$kvpack extract saver -o -" /dev/null >tty.log 2>&1 || status=$?
[ "$status" = 1 ] && grep -q "terminal" tty.log || e2e_fail "binary output went to a terminal (exit $status): $(cat tty.log)"
# ... and refused before any work: the picture that is missing is never looked for.
status=0; script -qec "$rlx create -o - missing.png" /dev/null >tty.log 2>&1 || status=$?
[ "$status" = 1 ] && grep -q "terminal" tty.log && ! grep -q missing tty.log \
    || e2e_fail "rlx create -o - to a terminal (exit $status): $(cat tty.log)"

# Progress: on a terminal a line that rewrites itself, and nothing of it in a log.
for i in 0 1 2; do convert -seed "$i" -size 320x200 plasma:fractal "big-$i.png"; done
script -qec "$rlx create -o tty.rlx big-0.png big-1.png big-2.png" /dev/null >progress.log 2>&1 \
    || e2e_fail "create on a terminal failed: $(cat progress.log)"
grep -q $'\r''rlx create: mapping frame 2 of 3 [0-9]*%' progress.log || e2e_fail "no progress on a terminal: $(cat -v progress.log)"
"$rlx" create -o log.rlx big-0.png big-1.png big-2.png >create.out 2>create.err || e2e_fail "create failed"
grep -q '%\|'$'\r' create.err create.out && e2e_fail "progress written to a file: $(cat -v create.err)"
grep -q '^log.rlx: 3 frames, 320 x 200 pixels, 8 bits per pixel' create.out || e2e_fail "no summary: $(cat create.out)"
e2e_pass
