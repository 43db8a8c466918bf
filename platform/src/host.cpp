#include "platform/host.h"

#include <cerrno>
#include <cstdlib>

namespace platform {

std::optional<uintptr_t> parse_window_id(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    int base = 10;
    size_t start = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        start = 2;
    }
    // strtoul alone would take blanks, signs and a trailing rest.
    for (size_t i = start; i < text.size(); ++i) {
        char c = text[i];
        bool digit = (c >= '0' && c <= '9') ||
            (base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
        if (!digit)
            return std::nullopt;
    }
    errno = 0;
    unsigned long long id = std::strtoull(text.c_str() + start, nullptr, base);
    if (errno == ERANGE || id == 0)
        return std::nullopt;
    // X ids are 29 bits and window handles 32; anything wider is no window.
    if (id > 0xffffffffULL)
        return std::nullopt;
    return uintptr_t(id);
}

std::optional<HostOptions> take_host_options(std::vector<std::string>& args, std::string* error)
{
    HostOptions options;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--root" || a == "-root") {
            options.target = HostOptions::Target::Root;
            options.window_id = 0;
            if (const char* env = std::getenv("XSCREENSAVER_WINDOW"); env && *env) {
                std::string value = env;
                while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\n'))
                    value.pop_back();
                auto id = parse_window_id(value);
                if (!id) {
                    if (error)
                        *error = "XSCREENSAVER_WINDOW is not a window id: \"" + std::string(env) + "\"";
                    return std::nullopt;
                }
                options.window_id = *id;
            }
        } else if (a == "--window-id" || a == "-window-id") {
            if (i + 1 >= args.size()) {
                if (error)
                    *error = a + " needs a window id (decimal or 0x-hex)";
                return std::nullopt;
            }
            auto id = parse_window_id(args[i + 1]);
            if (!id) {
                if (error)
                    *error = a + ": not a window id: \"" + args[i + 1] + "\"";
                return std::nullopt;
            }
            options.target = HostOptions::Target::WindowId;
            options.window_id = *id;
            ++i;
        } else if (a == "--backend" || a.rfind("--backend=", 0) == 0) {
            std::string name;
            if (a == "--backend") {
                if (i + 1 >= args.size()) {
                    if (error)
                        *error = "--backend needs x11 or wayland";
                    return std::nullopt;
                }
                name = args[++i];
            } else {
                name = a.substr(10);
            }
            if (name != "x11" && name != "wayland") {
                if (error)
                    *error = "--backend: \"" + name + "\" is neither x11 nor wayland";
                return std::nullopt;
            }
            options.backend = name;
        } else if (a == "--window") {
            options.target = HostOptions::Target::Windowed;
            options.window_id = 0;
        } else {
            rest.push_back(a);
        }
    }
    args = std::move(rest);
    return options;
}

bool hosted_by_xscreensaver(const HostOptions& options)
{
    const char* env = std::getenv("XSCREENSAVER_WINDOW");
    return options.target == HostOptions::Target::Root || (env && *env);
}

WindowSpec host_window_spec(const HostOptions& options, const Display& display, WindowSpec fallback)
{
    WindowSpec window_spec = std::move(fallback);
    switch (options.target) {
    case HostOptions::Target::None:
        break;
    case HostOptions::Target::Root:
        window_spec.kind = WindowKind::Child;
        window_spec.parent = options.window_id ? options.window_id : display.root_window();
        window_spec.size = display.screen_size();
        break;
    case HostOptions::Target::WindowId:
        window_spec.kind = WindowKind::Child;
        window_spec.parent = options.window_id;
        break;
    case HostOptions::Target::Windowed:
        window_spec.kind = WindowKind::Normal;
        break;
    }
    return window_spec;
}

} // namespace platform
