#pragma once
// What each system gives WholeFile (whole_file.cpp) besides opening: bytes on disk, and the
// temporary file moved over the target in one step.

#include <cstdio>
#include <filesystem>
#include <string>

namespace platform::whole_file_system {

bool sync(std::FILE* stream, std::string* why);
bool move_over(const std::filesystem::path& from, const std::filesystem::path& to, std::string* why);

} // namespace platform::whole_file_system
