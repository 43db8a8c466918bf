#pragma once
// What the profile files need from the system, one per backend: where settings live and
// how a file is replaced as a whole.

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// Writes `text` as the new contents of `file` through a temporary file and a rename, so a
// crash leaves the old file or the new one, never half of one. False, with the reason.
bool replace_file(const std::filesystem::path& file, const std::string& text, std::string* error);

// HKEY_CURRENT_USER\<key>\<section>, value <name>: a string as it is, a DWORD as its
// signed decimal; nullopt when missing or of another type. Windows only.
std::optional<std::string> registry_read(const std::string& key, const std::string& section, const std::string& name);
bool registry_write(const std::string& key, const std::string& section, const std::string& name,
                    const std::string* text, const int* number, std::string* error);

} // namespace platform
