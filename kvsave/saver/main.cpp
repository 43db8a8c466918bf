// kvsave: the sprite-scene player. A finished saver is this program with a scene appended.

#include "saver/CommandLine.h"
#include "saver/ConfigDialog.h"
#include "saver/SaverWindow.h"
#include "saver/Settings.h"
#include "scene/AppendedScene.h"
#include "scene/KvsaveDoc.h"
#include "platform/rand15.h"

#include "platform/dialog.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/setting_options.h"
#include "platform/time.h"
#include "platform/window.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The title part of the scene's "title|notice" text, or the program's name when that part is
// empty, so a message box has a heading either way.
std::string Caption()
{
    std::string title, notice;
    kvsave::SplitTitleAndNotice(kvsave::TitleAndNotice(), &title, &notice);
    return title.empty() ? platform::program_name() : title;
}

// Messages name the program that runs: kvsave-sample, or a finished saver's own file.
std::string Name()
{
    return platform::program_name();
}

// Under the program's own name: kvsave-sample, or a finished saver's file.
std::string Usage()
{
    // The options part comes from the same SettingOptions() table that ParseCommandLine parses
    // with, so the help and the accepted options stay in step.
    return "usage: " + Name() + std::string(
        " [/s | /p ID | /l ID | /c | /a]   (also --root, --window-id ID, --window)\n"
        "  /s              full screen; a key, a click or moving the mouse ends it\n"
        "  /p ID           preview in window ID, decimal or 0x-hex (also /l ID)\n"
        "  /c              the speed dialog (the default)\n"
        "  /a              password change (the system's business; nothing to change here)\n"
        "  --root          draw into $XSCREENSAVER_WINDOW, else the root window\n"
        "  --window-id ID  draw into window ID\n"
        "  --window        run in an ordinary window (Escape ends it)\n"
        "  --backend x11|wayland  the window system (default: Wayland when WAYLAND_DISPLAY is set)\n"
        "  --help          this text\n"
        "  --version       the program's name and version\n"
        "For this run, with any of the above but /c (never written to the file):\n")
        + platform::setting_options_usage(kvsave::SettingOptions()) +
        "Otherwise the settings file holds: ${XDG_CONFIG_HOME:-$HOME/.config}/kvsave/kvss.ini,\n"
        "section [settings]: speed (1 to 100, 100 the fastest). Under XScreenSaver (--root, or\n"
        "$XSCREENSAVER_WINDOW set) the file is not read: the speed is 100 unless --speed says.\n";
}

// Returns the exit status: 1 when the dialog could not be shown or the speed could not be saved,
// else 0. A parent of 0 means there is no window to stay above.
int Configure(uintptr_t parent)
{
    kvsave::ConfigDialog dialog(kvsave::SettingsProfile(), kvsave::TitleAndNotice());
    if (dialog.run_modal(parent) == -1) {
        std::fprintf(stderr, "%s: cannot show the settings dialog\n", Name().c_str());
        return 1;
    }
    return dialog.save_failed() ? 1 : 0;
}

// Runs every mode that draws. The order matters: settings, then the scene, then the display, then
// the window, so a saver without a readable scene ends before a window appears.
int Play(const kvsave::SaverCommand& command)
{
    // Has to precede ReadSpeed below, or a run under XScreenSaver would still pick up the speed
    // from the settings file.
    if (platform::hosted_by_xscreensaver(command.host))
        platform::Profile::read_no_stored_settings();
    platform::Profile profile = kvsave::SettingsProfile();
    // Set before the speed is read, so /s --speed 40 plays at 40 whatever the file holds, and the
    // file stays as it is.
    profile.set_overrides(command.settings);
    const int speed = kvsave::ReadSpeed(profile);
    platform::srand15(platform::fresh_seed());

    // Drawing for a host, nobody may be there to close a box.
    if (command.mode == kvsave::SaverCommand::Mode::Preview || command.mode == kvsave::SaverCommand::Mode::Host)
        platform::set_message_boxes(command.mode == kvsave::SaverCommand::Mode::Host &&
                                    command.host.target == platform::HostOptions::Target::Windowed);

    auto doc = std::make_unique<kvsave::CKvsaveDoc>();
    std::string error;
    if (!doc->LoadFromModule(&error)) {
        // A failed load with no reason given means that the module carries no scene, as opposed to
        // one that cannot be read.
        if (error.empty())
            error = "no scene in " + kvsave::ModulePath();
        platform::message_box("The scene cannot be read: " + error, Caption());
        return 1;
    }

    // A preview draws into the host's X window.
    platform::HostOptions display_options = command.host;
    // /p and /l leave the host target at None, so the display is told here which window it will
    // draw into. Only the copy changes; command.host keeps what was parsed.
    if (command.mode == kvsave::SaverCommand::Mode::Preview) {
        display_options.target = platform::HostOptions::Target::WindowId;
        display_options.window_id = command.window;
    }
    // Declared before the saver, which keeps a reference to it: locals go in reverse order, so the
    // windows are destroyed while the display is still open.
    std::unique_ptr<platform::Display> display = platform::Display::open(display_options, &error);
    if (!display) {
        std::fprintf(stderr, "%s: %s\n", Name().c_str(), error.c_str());
        return 1;
    }

    // The full-screen case is the starting point; a preview overrides parts of it, and a host run
    // passes it on as the defaults for its own spec.
    platform::WindowSpec window_spec;
    window_spec.kind = platform::WindowKind::FullScreen;
    window_spec.title = "Screen Saver";
    window_spec.class_name = "kvsave";
    window_spec.size = {640, 480};
    kvsave::SaverWindow::Kind kind = kvsave::SaverWindow::Kind::FullScreen;
    if (command.mode == kvsave::SaverCommand::Mode::Preview) {
        window_spec.kind = platform::WindowKind::Child;
        window_spec.parent = command.window;
        window_spec.title = "Preview";
        kind = kvsave::SaverWindow::Kind::Preview;
    } else if (command.mode == kvsave::SaverCommand::Mode::Host) {
        // The kind follows from the spec that comes back, not from the switch. It decides what
        // input does: Windowed ends on Escape, Host ignores keys and pointer, and a spec that is
        // neither Normal nor Child stays FullScreen, where a key, a click or a pointer move ends
        // the run.
        window_spec = platform::host_window_spec(command.host, *display, window_spec);
        if (window_spec.kind == platform::WindowKind::Normal)
            kind = kvsave::SaverWindow::Kind::Windowed;
        else if (window_spec.kind == platform::WindowKind::Child)
            kind = kvsave::SaverWindow::Kind::Host;
    }

    // Takes over the document. Speed 30, for example, gives a preview a 71 ms timer; elsewhere a
    // frame needs more than 70 ms since the last, so about every fourth 20 ms event draws one.
    kvsave::SaverWindow saver(*display, std::move(doc), speed);
    if (!saver.Create(kind, window_spec, &error)) {
        std::fprintf(stderr, "%s: %s\n", Name().c_str(), error.c_str());
        return 1;
    }
    // Blocks until SaverWindow::Destroy tells the loop to quit. The saver must outlive this call,
    // since its timers and event handlers run inside it.
    return display->loop().run();
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help and version count only as the sole argument; in any other combination they go through
    // ParseCommandLine like the rest.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(Usage().c_str(), stdout);
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version")
        return platform::print_version(platform::path_text(platform::utf8_path(kvsave::ModulePath()).filename()));
    std::string error;
    std::optional<kvsave::SaverCommand> command = kvsave::ParseCommandLine(args, &error);
    if (!command) {
        return platform::usage_error(Name(), error, Usage());
    }
    // FullScreen, Preview and Host share the default branch, and Play tells them apart by the
    // mode.
    switch (command->mode) {
    case kvsave::SaverCommand::Mode::Password:
        std::printf("%s: password protection belongs to the system's screen locker; nothing to change here.\n",
                    Name().c_str());
        return 0;
    case kvsave::SaverCommand::Mode::Configure:
        return Configure(command->window);
    default:
        return Play(*command);
    }
}
