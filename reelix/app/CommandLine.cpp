/*
 * Turns the argument list into one command. Blank arguments are dropped, a lone letter s or c
 * gains a slash, the platform's switch parser judges the rest, and its mode is mapped to an
 * ECommand. The result starts as Invalid, so an early return with strError set is the failure
 * path.
 */
#include "app/CommandLine.h"

#include "platform/host.h"

#include <cctype>

namespace reelix {

std::string CommandText(const std::vector<std::string>& args)
{
    std::string text;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i)
            text += ' ';
        text += args[i];
    }
    std::size_t start = 0;
    // The unsigned cast keeps bytes from 0x80 up, as in UTF-8 names, from comparing as negative
    // and being skipped as blanks.
    while (start < text.size() && static_cast<unsigned char>(text[start]) <= ' ')
        ++start;
    return text.substr(start);
}

CCommand ParseCommand(const std::vector<std::string>& argsIn, bool bHostTarget)
{
    CCommand result;
    std::vector<std::string> args = argsIn;
    // A blank-only argument is no switch, as when the host joins the line.
    std::erase_if(args, [](const std::string& a) { return CommandText({a}).empty(); });
    if (bHostTarget && args.empty()) {
        result.command = ECommand::Saver;
        return result;
    }
    // Only a lone letter is rewritten: "S" becomes "/s", while "s" followed by another argument
    // reaches the parser as it stands.
    if (args.size() == 1 && args[0].size() == 1) {
        const char c = char(std::tolower(static_cast<unsigned char>(args[0][0])));
        if (c == 's' || c == 'c')
            args[0] = std::string("/") + c;
    }
    auto switches = platform::parse_saver_switches(args, &result.strError);
    if (!switches)
        return result;
    if (bHostTarget && switches->mode != platform::SaverSwitches::Mode::FullScreen) {
        result.strError = "only /s goes with a window option";
        return result;
    }
    result.nWindow = switches->window;
    switch (switches->mode) {
    case platform::SaverSwitches::Mode::FullScreen: result.command = ECommand::Saver; break;
    case platform::SaverSwitches::Mode::Preview: result.command = ECommand::Preview; break;
    case platform::SaverSwitches::Mode::Configure: result.command = ECommand::Configure; break;
    case platform::SaverSwitches::Mode::Password: result.command = ECommand::Password; break;
    }
    return result;
}

} // namespace reelix
