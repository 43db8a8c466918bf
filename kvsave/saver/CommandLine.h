#pragma once
// The screen-saver switches: /s full screen, /p ID or /l ID preview in the host's X window,
// /c (or nothing) the configuration dialog, /a password change. "-" works for "/", case
// does not matter, and an id may also follow a colon (/p:ID). The XScreenSaver host
// switches (--root, --window-id ID, --window) are understood as well.

#include "platform/host.h"

#include <optional>
#include <string>
#include <vector>

namespace kvsave {

struct SaverCommand {
    enum class Mode { Configure, FullScreen, Preview, Password, Host };
    Mode mode = Mode::Configure;
    uintptr_t window = 0; // Preview: the host's window; Configure: a window to stay above, or 0
    platform::HostOptions host; // Mode::Host
};

// nullopt, with a one-line reason in *error, for a switch it does not know or a bad id.
std::optional<SaverCommand> ParseCommandLine(std::vector<std::string> args, std::string* error);

} // namespace kvsave
