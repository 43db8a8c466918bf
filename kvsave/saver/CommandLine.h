#pragma once
// The screen-saver switches: /s full screen, /p ID or /l ID preview in the host's X window,
// /c (or nothing) the configuration dialog, /a password change. "-" works for "/", case
// does not matter, and an id may also follow a colon (/p:ID). The XScreenSaver host
// switches (--root, --window-id ID, --window) are understood as well, and the speed as
// an option (--speed N) of a run.

#include "platform/host.h"
#include "platform/profile.h"

#include <optional>
#include <string>
#include <vector>

namespace kvsave {

struct SaverCommand {
    enum class Mode { Configure, FullScreen, Preview, Password, Host };
    Mode mode = Mode::Configure;
    uintptr_t window = 0; // Preview: the host's window; Configure: a window to stay above, or 0
    platform::HostOptions host; // Mode::Host; its backend for every mode
    std::vector<platform::SettingValue> settings; // for this run, over the file's
};

// nullopt, with a one-line reason in *error, for a switch it does not know, a bad id or a
// bad setting (settings options with the dialog too: it edits the file).
std::optional<SaverCommand> ParseCommandLine(std::vector<std::string> args, std::string* error);

} // namespace kvsave
