#pragma once
// What the profile files need from the system, one per backend: where settings live and
// how a file is replaced as a whole.

#include <filesystem>
#include <string>

namespace platform {

// Writes `text` as the new contents of `file` through a temporary file and a rename, so a
// crash leaves the old file or the new one, never half of one. False, with the reason.
bool replace_file(const std::filesystem::path& file, const std::string& text, std::string* error);

} // namespace platform
