// GCC 12 takes the string concatenations below, once libstdc++'s operator+ is inlined, for
// overlapping copies (GCC bug 105329), a false alarm.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include "platform/host.h"

#include "platform/setting_options.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace platform {

// Turns command lines and the XSCREENSAVER_WINDOW variable into a choice of window to draw in.
// take_host_options strips the options it knows from the arguments and leaves the others in order,
// and host_window_spec later applies the result to a window description. parse_saver_switches
// separately reads slash or dash switches with a one-letter command. Both parsers rely on
// parse_window_id, which accepts plain decimal or 0x-hex from 1 to 0xffffffff, and report a
// refusal as an empty optional, with the reason in *error if the caller passed one.
std::optional<uintptr_t> parse_window_id(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    int base = 10;
    size_t start = 0;
    // The size test leaves a bare "0x" in base 10, where the x is refused as a digit. For "0x1F"
    // the scan starts at 2 and gives 31.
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
    // strtoull sets errno on overflow but does not reset it on success, so an old ERANGE would
    // otherwise reject a good id.
    errno = 0;
    unsigned long long id = std::strtoull(text.c_str() + start, nullptr, base);
    if (errno == ERANGE || id == 0)
        return std::nullopt;
    // X ids are 29 bits and window handles 32; anything wider is no window.
    if (id > 0xffffffffULL)
        return std::nullopt;
    return uintptr_t(id);
}

// When options conflict, the last one wins: "--root --window" ends as Windowed with the id back at
// 0. On a refusal args is left untouched, because the remaining arguments are collected in `rest`
// and moved back only at the end.
std::optional<HostOptions> take_host_options(std::vector<std::string>& args, std::string* error)
{
    HostOptions options;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--root" || a == "-root") {
            options.target = HostOptions::Target::Root;
            options.window_id = 0;
            // An unset or empty variable leaves the id at 0, which host_window_spec reads as the
            // display's root window. A value that is set but does not parse is an error, not a
            // fallback to the root.
            if (const char* env = std::getenv("XSCREENSAVER_WINDOW"); env && *env) {
                std::string value = env;
                // Trailing blanks are dropped because parse_window_id refuses them; a value made
                // only of blanks becomes empty and is refused.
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
            // Steps over the id just used, so that it does not end up in `rest`.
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
                // The prefix "--backend=" is 10 characters long. With nothing after it the name is
                // empty and is refused below.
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

// The variable counts even when another target was chosen, and its value is not parsed here; being
// non-empty is enough.
bool hosted_by_xscreensaver(const HostOptions& options)
{
    const char* env = std::getenv("XSCREENSAVER_WINDOW");
    return options.target == HostOptions::Target::Root || (env && *env);
}

// An empty command line succeeds with the default SaverSwitches. Otherwise the first argument
// selects the command by its second character, in either case, and anything left after the
// arguments it used is refused.
std::optional<SaverSwitches> parse_saver_switches(const std::vector<std::string>& args, std::string* error)
{
    auto refuse = [&](const std::string& why) -> std::optional<SaverSwitches> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    SaverSwitches command;
    // What follows a complete command line is a mistake (a misspelt option in a host's
    // list, say), refused rather than ignored.
    auto rest = [&](size_t used) -> std::optional<SaverSwitches> {
        if (used < args.size())
            return refuse(leftover_argument_error(args[used]));
        return command;
    };
    if (args.empty())
        return command;
    const std::string& first = args[0];
    if (first.size() < 2 || (first[0] != '/' && first[0] != '-'))
        return refuse("unknown switch \"" + first + "\"");
    // The cast matters because tolower is undefined for negative values, which a plain char may
    // hold for bytes above 127.
    const char letter = char(std::tolower(static_cast<unsigned char>(first[1])));
    // The id after the letter: "/p:123", "/p123" or "/p 123".
    std::optional<std::string> id;
    // Records that the id came from args[1], so that the leftover check counts two used arguments
    // instead of one: "/p 123" uses 2, "/p:123" uses 1.
    bool separateId = false;
    if (first.size() > 2)
        id = first.substr(first[2] == ':' ? 3 : 2);
    else if (args.size() > 1) {
        id = args[1];
        separateId = true;
    }
    switch (letter) {
    case 's':
        command.mode = SaverSwitches::Mode::FullScreen;
        return rest(1);
    case 'a':
        command.mode = SaverSwitches::Mode::Password;
        return rest(1);
    case 'c':
        // The window to keep the dialog above is a courtesy; a bad one is ignored, but an
        // option after the switch is not taken for one.
        if (separateId && looks_like_switch(*id))
            return rest(1);
        // The mode stays at its default here. An unreadable id leaves the window unset but still
        // counts as used, so "/c abc" is accepted.
        if (id) {
            if (auto owner = parse_window_id(*id))
                command.window = *owner;
        }
        return rest(separateId ? 2 : 1);
    case 'p':
    case 'l': {
        // Unlike the dialog case, the id is required here: without a window there is nothing to
        // draw into. "/p:" gives an empty id, which fails to parse.
        if (!id)
            return refuse("/" + std::string(1, letter) + " needs the id of the window to draw into");
        auto parent = parse_window_id(*id);
        if (!parent)
            return refuse("\"" + *id + "\" is not a window id");
        command.mode = SaverSwitches::Mode::Preview;
        command.window = *parent;
        return rest(separateId ? 2 : 1);
    }
    default:
        return refuse("unknown switch \"" + first + "\"");
    }
}

// Starts from the caller's fallback and overwrites only what the target decides; with None it
// comes back unchanged.
WindowSpec host_window_spec(const HostOptions& options, const Display& display, WindowSpec fallback)
{
    WindowSpec window_spec = std::move(fallback);
    switch (options.target) {
    case HostOptions::Target::None:
        break;
    case HostOptions::Target::Root:
        window_spec.kind = WindowKind::Child;
        // Id 0 means no window was named, which is unambiguous because parse_window_id never
        // returns 0. The size is the whole screen's even when the parent came from the variable.
        window_spec.parent = options.window_id ? options.window_id : display.root_window();
        window_spec.size = display.screen_size();
        break;
    case HostOptions::Target::WindowId:
        window_spec.kind = WindowKind::Child;
        // The size stays as the fallback had it; only the kind and the parent are set.
        window_spec.parent = options.window_id;
        break;
    case HostOptions::Target::Windowed:
        window_spec.kind = WindowKind::Normal;
        break;
    }
    return window_spec;
}

} // namespace platform
