/*
 * Turns the command line into a Launch that says which mode to run and with what, without opening
 * a display or window. ParseLaunch first sets aside the picture size of a render, then takes out
 * the settings options, and hands what remains to ParseSwitches, which passes a leading --render
 * on to ParseRender. A refusal is returned as mode Exit with its reason in error, and the usage
 * flag asks for the usage text as well. The order matters, since each stage expects the earlier
 * ones to have removed their arguments.
 */
#include "hexsav.h"

#include "Config.h"

#include "platform/host.h"

#include <algorithm>
#include <cctype>
#include <charconv>

// Built before main runs, so SettingOptions() must not depend on a global of another source file
// that may still be uninitialised. The option list comes from the same table ParseLaunch parses
// with, which keeps help and parser in step.
const std::string kUsage = std::string(
    "usage: hexsav [/s | /c | /p WINDOW-ID] [OPTION...]\n"
    "       hexsav --render OUT.png [--size WxH] [--frames N] [OPTION...]\n"
    "       hexsav --root | --window-id ID | --window [OPTION...]\n"
    "       hexsav --help | --version\n"
    "  /s              full screen (any key, click or mouse move ends it)\n"
    "  /c, none        the options dialog\n"
    "  /p ID           preview inside X window ID (decimal or 0x-hex)\n"
    "  --render        the frame after N timer ticks as a PNG, no display needed\n"
    "  --root          draw into $XSCREENSAVER_WINDOW, else the root window\n"
    "  --window-id ID  draw into window ID\n"
    "  --window        run in an ordinary window (Escape ends it)\n"
    "  --backend x11|wayland  the window system (default: Wayland when WAYLAND_DISPLAY is set)\n"
    "Options, for this run only (never written to the file); not with /c:\n")
    + platform::setting_options_usage(SettingOptions()) +
    "Without them, the saver and --render use the stored options (not under XScreenSaver,\n"
    "with --root or $XSCREENSAVER_WINDOW, where the built-in defaults hold):\n"
    "${XDG_CONFIG_HOME:-$HOME/.config}/Tremwell/Zindor.ini, section [Config]: Model, Surface\n"
    "Style, Texture Quality, Texture Type, Bitmap File, Front Color, Back Color, Speed, Size,\n"
    "Shadow, Ground. The default is a solid silver and gold star; --surface texture shows the\n"
    "desktop (or --texture file --bitmap FILE) on it.\n";

bool MatchOption(const std::string& arg, const std::string& option)
{
    size_t i = !arg.empty() && (arg[0] == '-' || arg[0] == '/') ? 1 : 0;
    // A missing character becomes '\0', so "" and "/" match no letter.
    char a = i < arg.size() ? arg[i] : '\0';
    char o = option.empty() ? '\0' : option[0];
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(o));
}

namespace {

// The whole string must be a number: "640x", "+5" and "" fail. A number out of range also returns
// false but has already been stored in v, so callers must drop the result.
bool ParseInt(const std::string& s, int& v, int lo, int hi)
{
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, v);
    return r.ec == std::errc() && r.ptr == end && v >= lo && v <= hi;
}

// Zero means failure, which also rules out window 0. "0x1f" gives 31; trailing characters, a sign
// or an overflow give 0. A bare "0x" is read as decimal, stops at the x and fails too.
uintptr_t ParseWindowId(const std::string& s)
{
    uintptr_t v = 0;
    const char* p = s.data();
    const char* end = p + s.size();
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        p += 2;
        base = 16;
    }
    auto r = std::from_chars(p, end, v, base);
    return r.ec == std::errc() && r.ptr == end && p != end ? v : 0;
}

Launch ParseRender(const std::vector<std::string>& args)
{
    Launch l;
    l.mode = Launch::Mode::Render;
    l.usage = true; // for every refusal below
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool more = i + 1 < args.size();
        // A second --render falls through to the last branch and is refused as a leftover.
        if (a == "--render" && l.renderPath.empty()) {
            if (!more)
                break; // no file: said below
            l.renderPath = args[++i];
        } else if (a == "--size" && more) {
            const std::string& v = args[++i];
            size_t x = v.find_first_of("xX");
            // For "800x600" x is 3, giving 800 and 600; "800x600x2" fails because "600x2" is not a
            // whole number.
            if (x == std::string::npos || !ParseInt(v.substr(0, x), l.renderWidth, 1, 8192)
                || !ParseInt(v.substr(x + 1), l.renderHeight, 1, 8192)) {
                l.mode = Launch::Mode::Exit;
                l.error = "--size wants WIDTHxHEIGHT, each 1 to 8192: " + v;
                return l;
            }
        } else if (a == "--frames" && more) {
            if (!ParseInt(args[++i], l.renderFrames, 1, 1000000)) {
                l.mode = Launch::Mode::Exit;
                l.error = "--frames wants a count from 1 to 1000000: " + args[i];
                return l;
            }
        } else {
            l.mode = Launch::Mode::Exit;
            l.error = platform::leftover_argument_error(a);
            return l;
        }
    }
    if (l.renderPath.empty()) {
        l.mode = Launch::Mode::Exit;
        l.error = "--render wants an output file";
    }
    return l;
}

} // namespace

namespace {

// Only the first argument selects the mode. Launch starts out as Exit, so a path that merely sets
// error is already a refusal.
Launch ParseSwitches(const std::vector<std::string>& args)
{
    Launch l;
    if (args.empty()) {
        l.mode = Launch::Mode::Config;
        return l;
    }
    const std::string& first = args[0];
    if (first == "--help" || first == "-help" || first == "-h") {
        l.mode = Launch::Mode::Help;
        return l;
    }
    if (first == "--render")
        return ParseRender(args);

    // Nothing may follow a complete command line: a misspelt option is refused, not ignored.
    auto refuseFrom = [&](size_t used, Launch l) {
        // `used` counts the arguments consumed so far: "/s extra" has used 1 and is refused at
        // args[1].
        if (used < args.size()) {
            l.mode = Launch::Mode::Exit;
            l.error = platform::leftover_argument_error(args[used]);
        }
        return l;
    };
    // Stays set in the accepted modes too, so it means something only together with Exit.
    l.usage = true; // for every refusal below
    if (MatchOption(first, "c")) {
        l.mode = Launch::Mode::Config;
        l.configFromHost = true;
        // The host's window, when it names one (a bad one is ignored: the dialog still opens);
        // an option after the switch is not taken for one.
        const size_t colon = first.find(':');
        if (colon != std::string::npos) {
            l.configOwner = platform::parse_window_id(first.substr(colon + 1)).value_or(0);
            return refuseFrom(1, l);
        }
        if (args.size() > 1 && !platform::looks_like_switch(args[1])) {
            l.configOwner = platform::parse_window_id(args[1]).value_or(0);
            return refuseFrom(2, l);
        }
        return refuseFrom(1, l);
    }
    // Set after the "c" branch has returned, so opening the dialog does not count as starting a
    // saver.
    l.singleInstance = true;
    if (MatchOption(first, "p") || MatchOption(first, "l")) {
        l.previewWindow = args.size() > 1 ? ParseWindowId(args[1]) : 0;
        if (l.previewWindow == 0) {
            l.error = args.size() > 1 ? "not a window id: " + args[1] : "/p wants a window id";
            return l;
        }
        l.mode = Launch::Mode::Preview;
        return refuseFrom(2, l);
    }
    if (MatchOption(first, "s")) {
        l.mode = Launch::Mode::Saver;
        return refuseFrom(1, l);
    }
    l.error = "unknown switch: " + first;
    return l;
}

} // namespace

Launch ParseLaunch(const std::vector<std::string>& argsIn, bool hosted)
{
    std::vector<std::string> args = argsIn;
    // --render's own "--size WxH" is no model size; keep it away from the settings options
    const bool render = std::find(args.begin(), args.end(), "--render") != args.end();
    std::vector<std::string> renderSize;
    for (size_t i = 0; render && i + 1 < args.size(); ++i) {
        // The x in the value tells the two sizes apart: "800x600" is set aside here, while "5"
        // stays for the settings options. A repeated picture size replaces the earlier one.
        if (args[i] == "--size" && args[i + 1].find_first_of("xX") != std::string::npos) {
            renderSize.assign(args.begin() + i, args.begin() + i + 2);
            args.erase(args.begin() + i, args.begin() + i + 2);
            // Looks at the same index again, now holding the next argument. At i = 0 the unsigned
            // value wraps and ++i brings it back to 0.
            --i;
        }
    }
    std::string why;
    auto settings = platform::take_setting_options(args, SettingOptions(), &why);
    if (!settings) {
        Launch l;
        l.error = why;
        l.usage = true;
        return l;
    }
    // Tested once the settings are out, so --version still works beside a settings option.
    if (args.size() == 1 && args[0] == "--version") {
        Launch l;
        l.mode = Launch::Mode::Version;
        return l;
    }
    // Goes back at the end, behind --render and its file, where ParseRender reads it as an
    // ordinary option.
    args.insert(args.end(), renderSize.begin(), renderSize.end());
    Launch l;
    if (hosted) {
        l.mode = args.empty() ? Launch::Mode::Saver : Launch::Mode::Exit;
        l.usage = !args.empty();
        if (!args.empty())
            l.error = platform::leftover_argument_error(args[0]);
    } else {
        l = ParseSwitches(args);
    }
    // Catches settings given alone as well: "--model star" leaves no arguments, which selects
    // Config, and is refused here instead of being dropped silently.
    if (l.mode == Launch::Mode::Config && !settings->empty()) {
        l.mode = Launch::Mode::Exit;
        l.error = "the options are for a saver run; the dialog edits the stored options";
        l.usage = true;
    }
    // Done last because ParseSwitches replaces the whole Launch.
    l.settings = std::move(*settings);
    return l;
}
