// The command line of tizmo_32.
#pragma once

#include "shell/TizmoSavWnd.h"

#include "platform/geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace tizmo {

// Runs the program with its arguments (without the program name); returns the exit code.
int RunProgram(std::vector<std::string> args);

// What --render and its options ask for.
struct RenderOptions {
    std::string out;
    platform::Size size {1920, 1080};
    PictureOverrides overrides;
};

// The arguments of a --render run, in any order; nullopt, with the reason in *error,
// for an unknown or malformed option.
std::optional<RenderOptions> ParseRenderOptions(const std::vector<std::string>& args, std::string* error);

extern const std::string kUsage;

} // namespace tizmo
