# Shared by the reelix end-to-end tests: a test animation of solid-coloured frames, so that
# a screenshot shows exactly the picture's rectangle and nothing else.

# reelix_test_animation OUT.rlx WxH FPS: frames red, green, blue.
reelix_test_animation() {
    local out="$1" size="$2" fps="$3" dir="$E2E_TMP/frames.$RANDOM"
    e2e_need convert
    mkdir -p "$dir"
    convert -size "$size" xc:'#ff0000' "$dir/a.png"
    convert -size "$size" xc:'#00ff00' "$dir/b.png"
    convert -size "$size" xc:'#0000ff' "$dir/c.png"
    "$(e2e_bin rlx)" create -o "$out" --fps "$fps" "$dir/a.png" "$dir/b.png" "$dir/c.png" >/dev/null \
        || e2e_fail "rlx create failed"
}

# reelix_settings INI NAME [KEY=VALUE...]: a settings file that plays NAME.
reelix_settings() {
    local ini="$1" film="$2"; shift 2
    mkdir -p "$(dirname "$ini")"
    {
        printf '[Film]\nName=%s\n[Config]\n' "$film"
        local kv
        for kv in "$@"; do
            case "$kv" in
                Left=*|Right=*) ;;
                *) printf '%s\n' "$kv" ;;
            esac
        done
        printf '[Network]\n'
        for kv in "$@"; do
            case "$kv" in
                Left=*|Right=*) printf '%s\n' "$kv" ;;
            esac
        done
    } >"$ini"
}
