#pragma once
// What the command line asks of the player saver.

#include <string>
#include <vector>

namespace reelix {

enum class ECommand {
    Saver,         // "/s", "-s", "s" (any case), or a host switch alone
    Configure,     // "/c", "-c", "c": the dialog, owned by the active window
    ConfigureFree, // nothing at all: the dialog without owner
    Invalid,       // anything else: the program ends without a window
};

// The text after the program's name, as Windows hands it to a saver: the arguments joined
// by blanks, leading blanks and control characters skipped.
std::string CommandText(const std::vector<std::string>& args);

// Compares the whole text, ignoring case. bHostTarget: a host switch (--root, --window-id,
// --window) was given, which runs the saver when nothing else is on the line.
ECommand ParseCommand(const std::string& strText, bool bHostTarget = false);

} // namespace reelix
