// The command line of tizmo_32.
#pragma once

#include <string>
#include <vector>

namespace tizmo {

// Runs the program with its arguments (without the program name); returns the exit code.
int RunProgram(std::vector<std::string> args);

extern const char* const kUsage;

} // namespace tizmo
