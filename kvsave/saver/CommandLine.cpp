/*
 * Turns the saver's argument list into one SaverCommand, or into nullopt with a reason in *error.
 * ParseCommandLine takes the setting options first, then hands the arguments to ParseSwitches,
 * which looks for a host target and otherwise reads one letter switch from the first argument
 * left. The settings join the command last, once the mode is known, because the dialog refuses
 * them. Both functions write *error without a check, so the pointer must not be null.
 */
#include "saver/CommandLine.h"

#include "saver/Settings.h"

#include <cctype>

namespace kvsave {

namespace {

std::optional<SaverCommand> ParseSwitches(std::vector<std::string> args, std::string* error)
{
    std::optional<platform::HostOptions> host = platform::take_host_options(args, error);
    if (!host)
        return std::nullopt;
    SaverCommand command;
    // A host target settles the mode at once; a letter switch still in args is not looked at.
    if (host->target != platform::HostOptions::Target::None) {
        command.mode = SaverCommand::Mode::Host;
        command.host = *host;
        return command;
    }
    if (args.empty())
        return command;

    const std::string& first = args[0];
    // A lone "/" or a bare word such as "s" stops here, so first[1] exists below.
    if (first.size() < 2 || (first[0] != '/' && first[0] != '-')) {
        *error = "unknown switch \"" + first + "\"";
        return std::nullopt;
    }
    const char letter = char(std::tolower(static_cast<unsigned char>(first[1])));
    // The id after the letter: "/p:123", "/p123" or "/p 123".
    std::string id;
    bool hasId = false;
    if (first.size() > 2) {
        // "/p:123" drops three characters and "/p123" two, both leaving "123". "/p:" leaves an
        // empty id that still counts as given and goes to parse_window_id.
        id = first.substr(first[2] == ':' ? 3 : 2);
        hasId = true;
    } else if (args.size() > 1) {
        id = args[1];
        hasId = true;
    }
    switch (letter) {
    case 's':
        command.mode = SaverCommand::Mode::FullScreen;
        return command;
    case 'a':
        command.mode = SaverCommand::Mode::Password;
        return command;
    case 'c':
        command.mode = SaverCommand::Mode::Configure;
        if (hasId) {
            // The window to keep the dialog above is a courtesy; a bad one is ignored.
            if (auto parent = platform::parse_window_id(id))
                command.window = *parent;
        }
        return command;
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
        return command;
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
    // An empty command line also has mode Configure, so a bare "--speed 5" is refused just like
    // "/c --speed 5".
    if (!settings->empty() && command->mode == SaverCommand::Mode::Configure) {
        *error = "--speed is for a saver run (/s, /p, --root, --window-id, --window); the dialog edits the settings file";
        return std::nullopt;
    }
    command->settings = std::move(*settings);
    return command;
}

} // namespace kvsave
