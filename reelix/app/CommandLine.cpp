/*
 * Joins the arguments into one trimmed text and matches it as a whole, so any extra word after a
 * switch, or a trailing blank, makes the command Invalid.
 */
#include "app/CommandLine.h"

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
    // The cast keeps bytes above 0x7F, as in UTF-8 text, from comparing as negative and being
    // skipped as blanks.
    while (start < text.size() && static_cast<unsigned char>(text[start]) <= ' ')
        ++start;
    return text.substr(start);
}

ECommand ParseCommand(const std::string& strText, bool bHostTarget)
{
    std::string lower;
    for (char c : strText)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    if (lower.empty())
        return bHostTarget ? ECommand::Saver : ECommand::ConfigureFree;
    if (lower == "/s" || lower == "-s" || lower == "s")
        return ECommand::Saver;
    if (lower == "/c" || lower == "-c" || lower == "c")
        return ECommand::Configure;
    return ECommand::Invalid;
}

} // namespace reelix
