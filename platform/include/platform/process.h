#pragma once

#include <filesystem>

namespace platform {

// The running program's own file (/proc/self/exe), for savers that read data appended to it.
std::filesystem::path self_executable_path();

} // namespace platform
