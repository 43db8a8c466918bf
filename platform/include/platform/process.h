#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The running program's own file (/proc/self/exe), for savers that read data appended to it.
std::filesystem::path self_executable_path();

// The program's short name, for messages ("tizmo_32").
std::string program_name();

} // namespace platform
