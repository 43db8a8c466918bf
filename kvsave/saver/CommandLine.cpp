/*
 * Turns the argument list into one SaverCommand in passes over the same list: the setting options
 * are taken out first, then the host switches, and what is left is read as a classic saver switch.
 * A pass that fails ends the parse with nullopt and leaves its reason in *error. Once a host
 * target is found, anything still in the list is refused, so a host target and a saver switch
 * cannot be mixed.
 */
#include "saver/CommandLine.h"

#include "saver/Settings.h"

#include "platform/setting_options.h"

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
        // The host switches are already out of args, so the check starts at 0: with --root /s, the
        // /s is still there and is refused.
        return RefuseRest(args, 0, command, error);
    }
    std::optional<platform::SaverSwitches> switches = platform::parse_saver_switches(args, error);
    if (!switches)
        return std::nullopt;
    switch (switches->mode) {
    case platform::SaverSwitches::Mode::Configure: command.mode = SaverCommand::Mode::Configure; break;
    case platform::SaverSwitches::Mode::FullScreen: command.mode = SaverCommand::Mode::FullScreen; break;
    case platform::SaverSwitches::Mode::Preview: command.mode = SaverCommand::Mode::Preview; break;
    case platform::SaverSwitches::Mode::Password: command.mode = SaverCommand::Mode::Password; break;
    }
    command.window = switches->window;
    return command;
}

} // namespace

std::optional<SaverCommand> ParseCommandLine(std::vector<std::string> args, std::string* error)
{
    auto settings = platform::take_setting_options(args, SettingOptions(), error);
    if (!settings)
        return std::nullopt;
    // Needs the setting options gone from args; otherwise the --speed of --root --speed 30 would
    // be refused here as a leftover.
    std::optional<SaverCommand> command = ParseSwitches(std::move(args), error);
    if (!command)
        return std::nullopt;
    // Configure is also the mode when no switch is given, so --speed 30 alone ends here too.
    if (!settings->empty() && command->mode == SaverCommand::Mode::Configure) {
        *error = "--speed is for a saver run (/s, /p, --root, --window-id, --window); the dialog edits the settings file";
        return std::nullopt;
    }
    command->settings = std::move(*settings);
    return command;
}

} // namespace kvsave
