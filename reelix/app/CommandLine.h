#pragma once
// What the command line asks of the player saver.

#include <cstdint>
#include <string>
#include <vector>

namespace reelix {

enum class ECommand {
    Saver,     // "/s", "-s", "s" (any case), or a host switch alone
    Preview,   // "/p ID", "/l ID": the animation in that window until it goes
    Configure, // "/c", "-c", "c", "/c:ID" (owned by window ID), or nothing at all
    Password,  // "/a": the system's business
    Invalid,   // anything else: the program ends without a window
};

struct CCommand {
    ECommand command = ECommand::Invalid;
    uintptr_t nWindow = 0; // Preview: the window to draw into; Configure: the owner, or 0
    std::string strError;  // Invalid: why
};

// The text after the program's name: the arguments joined by blanks, leading blanks and
// control characters skipped.
std::string CommandText(const std::vector<std::string>& args);

// The screen-saver switches, and the bare letters "s" and "c". bHostTarget: a host switch
// (--root, --window-id, --window) was given, which runs the saver alone or with /s.
CCommand ParseCommand(const std::vector<std::string>& args, bool bHostTarget = false);

} // namespace reelix
