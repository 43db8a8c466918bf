/*
 * Turns the command line into one action: print help or the version, write a single picture to a
 * PNG file, open the settings dialog, or run the saver in a window. Arguments are consumed in
 * stages: settings options first, then either the render options or the window options, and last
 * the screen-saver switches. Each stage expects the earlier ones to have removed what they own, so
 * whatever it cannot place is refused with the usage text. Both drawing paths fill in a
 * TMyScrnSavApp (settings, threads) before its window is made.
 */
#include "shell/Program.h"

#include "shell/Settings.h"
#include "shell/TizmoSavWnd.h"

#include "platform/headless.h"
#include "platform/host.h"
#include "platform/png.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/setting_options.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

namespace tizmo {

// The settings part is generated from SettingOptions(), the same list RunProgram parses with, so
// the help and the accepted options stay in step. The ranges for --figure, --tile and --size are
// typed by hand and must follow ParseRenderOptions.
const std::string kUsage = std::string(
    "tizmo_32: random-dot stereograms, a new picture every few seconds.\n"
    "\n"
    "  tizmo_32 /s             run full screen; any input ends it\n"
    "  tizmo_32 /p ID          a small stereogram in window ID until it goes (also /l ID)\n"
    "  tizmo_32 [/c]           the settings dialog (also /c:ID, above window ID)\n"
    "  tizmo_32 --window       in an ordinary window (Escape or closing it ends it)\n"
    "  tizmo_32 --root         in $XSCREENSAVER_WINDOW, else the root window\n"
    "  tizmo_32 --window-id ID in window ID (decimal or 0x-hex)\n"
    "  --backend x11|wayland   with any of these: the window system (default: Wayland when\n"
    "                          WAYLAND_DISPLAY is set, else X11; --root and --window-id: X11)\n"
    "  tizmo_32 --render OUT.png [--size WxH] [--figure 0..22] [--tile 1..6] [--seed N]\n"
    "                          one picture as a PNG file, no display needed (1920x1080 unless\n"
    "                          --size; without --seed a new seed each run)\n"
    "  tizmo_32 --help         this text\n"
    "  tizmo_32 --version      the program's name and version\n"
    "\n"
    "Settings for this run, with any of the above but /c (never written to the file):\n")
    + platform::setting_options_usage(SettingOptions()) +
    "\n"
    "Any other switch or --option is refused.\n"
    "Without those options, the saver and --render read the settings file (but not under\n"
    "XScreenSaver, with --root or $XSCREENSAVER_WINDOW: the built-in defaults hold there):\n"
    "${XDG_CONFIG_HOME:-$HOME/.config}/tizmo_32/tizmoscr.ini, section [Settings]:\n"
    "  Delay (seconds between pictures, 10), Zmax (63), Zmin (0), Name (1: show the figure's title).\n";

namespace {

// Hands the exit code back so that a caller can report and return in one statement.
int fail(const std::string& message, int code = 2)
{
    std::fprintf(stderr, "tizmo_32: %s\n", message.c_str());
    return code;
}

std::optional<long long> parse_number(const std::string& text)
{
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12x", an empty string and a value too big for long long all
    // give nullopt. A minus sign is accepted, so callers check the range themselves.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The cores a picture may use; PictureThreads decides how many it does.
int saver_threads() { return platform::usable_cpus(); }

} // namespace

// Options may come in any order, and a repeated one overrides the earlier value. The first bad
// option ends the parse, with the reason in *error.
std::optional<RenderOptions> ParseRenderOptions(const std::vector<std::string>& args, std::string* error)
{
    RenderOptions options;
    auto refuse = [&](const std::string& why) -> std::optional<RenderOptions> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Advances i past the value, so the main loop does not see it as an option. The next
        // argument is taken whatever it looks like, even with leading dashes.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        if (arg == "--render") {
            auto v = value();
            if (!v || v->empty())
                return refuse("--render needs an output file name");
            options.out = *v;
        } else if (arg == "--size") {
            auto v = value();
            // "640x480" splits at index 3 into 640 and 480. A missing value or a missing x leaves
            // both numbers empty, and "640x480x2" fails because "480x2" is not a number; all end
            // in the same refusal.
            size_t x = v ? v->find('x') : std::string::npos;
            auto w = x != std::string::npos ? parse_number(v->substr(0, x)) : std::nullopt;
            auto h = x != std::string::npos ? parse_number(v->substr(x + 1)) : std::nullopt;
            if (!w || !h || *w < 1 || *h < 1 || *w > 16384 || *h > 16384)
                return refuse("--size wants WIDTHxHEIGHT, each 1 to 16384");
            options.size = {static_cast<int>(*w), static_cast<int>(*h)};
        } else if (arg == "--figure") {
            auto v = value();
            auto n = v ? parse_number(*v) : std::nullopt;
            if (!n || *n < 0 || *n > 22)
                return refuse("--figure wants a number from 0 to 22");
            options.overrides.figure = static_cast<int>(*n);
        } else if (arg == "--tile") {
            auto v = value();
            auto n = v ? parse_number(*v) : std::nullopt;
            if (!n || *n < 1 || *n > 6)
                return refuse("--tile wants a number from 1 to 6");
            options.overrides.tile = static_cast<int>(*n);
        } else if (arg == "--seed") {
            auto v = value();
            auto n = v ? parse_number(*v) : std::nullopt;
            // Checked as long long, so the full unsigned 32-bit range gets through and the cast
            // below loses nothing.
            if (!n || *n < 0 || *n > 0xffffffffLL)
                return refuse("--seed wants a number from 0 to 4294967295");
            options.overrides.seed = static_cast<uint32_t>(*n);
        } else {
            return refuse("unknown option for --render: " + arg);
        }
    }
    // Catches a list without --render; an empty name was already refused above.
    if (options.out.empty())
        return refuse("--render needs an output file name");
    return options;
}

namespace {

// Makes the picture with the same application class as the saver, but on a headless display whose
// window contents can be read back. Bad options give the usage error; failures after that return
// 1.
int render(const std::vector<std::string>& args, const TizmoSettings& settings)
{
    std::string error;
    std::optional<RenderOptions> options = ParseRenderOptions(args, &error);
    if (!options)
        return platform::usage_error("tizmo_32", error, kUsage);
    const platform::Size size = options->size;
    const std::string& out = options->out;
    // Declared before app so that it is destroyed after it: the app's window is made on this
    // display.
    auto display = platform::Display::open_headless(size);
    TMyScrnSavApp app;
    app.settings = settings;
    app.overrides = options->overrides;
    app.threads = saver_threads();
    platform::WindowSpec window_spec;
    window_spec.kind = platform::WindowKind::FullScreen;
    window_spec.size = size;
    if (!app.InitMainWindow(*display, window_spec, &error))
        return fail("cannot make the picture: " + error, 1);
    // Asks for the picture directly, since no saver loop runs here to do it.
    app.SaverWindow->NewPicture();
    // The cast gives null both for a missing window and for one that is not headless, so
    // contents() is reached only where it exists.
    auto* window = dynamic_cast<platform::HeadlessWindow*>(app.SaverWindow->window());
    if (!window)
        return fail("no picture was made", 1);
    if (!platform::write_png(out, window->contents().view(), &error))
        return fail(error, 1);
    return 0;
}

} // namespace

int RunProgram(std::vector<std::string> args)
{
    // Matches a whole argument at any position, even one meant as another option's value:
    // "--render --help" prints the help.
    auto given = [&](const char* option) { return std::find(args.begin(), args.end(), option) != args.end(); };
    if (given("--help") || given("-h")) {
        std::fputs(kUsage.c_str(), stdout);
        return 0;
    }
    if (given("--version"))
        return platform::print_version("tizmo_32");

    std::string error;
    // Comes before the other parsers because they refuse options they do not know, and settings
    // options may accompany a render or a saver run.
    std::optional<std::vector<platform::SettingValue>> values = platform::take_setting_options(args, SettingOptions(), &error);
    if (!values)
        return platform::usage_error("tizmo_32", error, kUsage);
    platform::Profile profile = SettingsProfile();
    // Set before either ReadSettings call, so both the render and the saver path see the
    // command-line values.
    profile.set_overrides(*values);

    // Branches off before the window options are taken, so no real display is opened, and a window
    // option given with --render is refused as unknown.
    if (given("--render"))
        return render(args, ReadSettings(profile));

    std::optional<platform::HostOptions> host = platform::take_host_options(args, &error);
    if (!host)
        return platform::usage_error("tizmo_32", "bad window option: " + error, kUsage);
    // Both takers have run, so a long option still here belongs to nobody.
    for (const auto& arg : args) {
        if (platform::is_long_option(arg))
            return platform::usage_error("tizmo_32", "unknown option " + arg, kUsage);
    }
    platform::WindowSpec full;
    full.kind = platform::WindowKind::FullScreen;
    full.title = kSaverTitle;
    full.class_name = kSaverTitle;
    // A host switch draws where it says; else the screen-saver switches choose.
    std::optional<platform::WindowSpec> preview;
    // With a window option the saver switches are never parsed, so "--window /s" is refused,
    // naming "/s".
    if (host->target != platform::HostOptions::Target::None && !args.empty())
        return platform::usage_error("tizmo_32", platform::leftover_argument_error(args[0]), kUsage);
    if (host->target == platform::HostOptions::Target::None) {
        std::optional<platform::SaverSwitches> switches = platform::parse_saver_switches(args, &error);
        if (!switches)
            return platform::usage_error("tizmo_32", error, kUsage);
        switch (switches->mode) {
        case platform::SaverSwitches::Mode::Password:
            return 0; // the system's business
        case platform::SaverSwitches::Mode::Configure: {
            if (!values->empty())
                return platform::usage_error("tizmo_32", "the settings options are for a saver run; the dialog edits the file", kUsage);
            TMyScrnSavApp app;
            // A negative result means the display could not be opened; any other value becomes the
            // exit code.
            int result = app.RunConfig(switches->window);
            if (result < 0)
                return fail("cannot open the display for the settings dialog", 1);
            return result;
        }
        case platform::SaverSwitches::Mode::Preview:
            // Keeps the title and class name of the full-screen window and changes only its kind
            // and parent.
            preview = full;
            preview->kind = platform::WindowKind::Child;
            preview->parent = switches->window;
            break;
        // Leaves preview empty, so the window is chosen by host_window_spec below.
        case platform::SaverSwitches::Mode::FullScreen:
            break;
        }
    }

    std::unique_ptr<platform::Display> display = platform::Display::open(*host, &error);
    if (!display)
        return fail("cannot open the display: " + error, 1);
    platform::WindowSpec window_spec = preview ? *preview : platform::host_window_spec(*host, *display, full);
    TMyScrnSavApp app;
    app.threads = saver_threads();
    // Must come before ReadSettings, or values from the settings file would replace the built-in
    // defaults that hold under XScreenSaver.
    if (platform::hosted_by_xscreensaver(*host))
        platform::Profile::read_no_stored_settings();
    app.settings = ReadSettings(profile);
    int code = app.RunSaver(*display, window_spec, &error);
    // A failure without a message is passed on silently through its exit code.
    if (code != 0 && !error.empty())
        return fail("cannot make the window: " + error, code);
    return code;
}

} // namespace tizmo
