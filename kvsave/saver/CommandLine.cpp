// GCC 12 takes the string concatenations below, once libstdc++'s operator+ is inlined, for
// overlapping copies (GCC bug 105329), a false alarm.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include "saver/CommandLine.h"

#include "saver/Settings.h"

#include "platform/setting_options.h"

#include <cctype>

namespace kvsave {

namespace {

// What follows a complete command line is a mistake (a misspelt option in a host's list,
// say), refused rather than ignored.
std::optional<SaverCommand> RefuseRest(const std::vector<std::string>& args, size_t used, SaverCommand command,
                                       std::string* error)
{
    if (used >= args.size())
        return command;
    *error = platform::leftover_argument_error(args[used]);
    return std::nullopt;
}

std::optional<SaverCommand> ParseSwitches(std::vector<std::string> args, std::string* error)
{
    std::optional<platform::HostOptions> host = platform::take_host_options(args, error);
    if (!host)
        return std::nullopt;
    SaverCommand command;
    command.host.backend = host->backend; // every mode that opens a display
    if (host->target != platform::HostOptions::Target::None) {
        command.mode = SaverCommand::Mode::Host;
        command.host = *host;
        return RefuseRest(args, 0, command, error);
    }
    if (args.empty())
        return command;

    const std::string& first = args[0];
    if (first.size() < 2 || (first[0] != '/' && first[0] != '-')) {
        *error = "unknown switch \"" + first + "\"";
        return std::nullopt;
    }
    const char letter = char(std::tolower(static_cast<unsigned char>(first[1])));
    // The id after the letter: "/p:123", "/p123" or "/p 123".
    std::string id;
    bool hasId = false;
    bool separateId = false;
    if (first.size() > 2) {
        id = first.substr(first[2] == ':' ? 3 : 2);
        hasId = true;
    } else if (args.size() > 1) {
        id = args[1];
        hasId = true;
        separateId = true;
    }
    switch (letter) {
    case 's':
        command.mode = SaverCommand::Mode::FullScreen;
        return RefuseRest(args, 1, command, error);
    case 'a':
        command.mode = SaverCommand::Mode::Password;
        return RefuseRest(args, 1, command, error);
    case 'c': {
        command.mode = SaverCommand::Mode::Configure;
        // The window to keep the dialog above is a courtesy; a bad one is ignored, but an
        // option after the switch is not taken for one.
        if (separateId && platform::looks_like_switch(id))
            return RefuseRest(args, 1, command, error);
        if (auto parent = hasId ? platform::parse_window_id(id) : std::nullopt)
            command.window = *parent;
        return RefuseRest(args, separateId ? 2 : 1, command, error);
    }
    case 'p':
    case 'l': {
        if (!hasId) {
            *error = "/" + std::string(1, letter) + " needs the id of the window to draw into";
            return std::nullopt;
        }
        auto parent = platform::parse_window_id(id);
        if (!parent) {
            *error = "\"" + id + "\" is not a window id";
            return std::nullopt;
        }
        command.mode = SaverCommand::Mode::Preview;
        command.window = *parent;
        return RefuseRest(args, separateId ? 2 : 1, command, error);
    }
    default:
        *error = "unknown switch \"" + first + "\"";
        return std::nullopt;
    }
}

} // namespace

std::optional<SaverCommand> ParseCommandLine(std::vector<std::string> args, std::string* error)
{
    auto settings = platform::take_setting_options(args, SettingOptions(), error);
    if (!settings)
        return std::nullopt;
    std::optional<SaverCommand> command = ParseSwitches(std::move(args), error);
    if (!command)
        return std::nullopt;
    if (!settings->empty() && command->mode == SaverCommand::Mode::Configure) {
        *error = "--speed is for a saver run (/s, /p, --root, --window-id, --window); the dialog edits the settings file";
        return std::nullopt;
    }
    command->settings = std::move(*settings);
    return command;
}

} // namespace kvsave
