#pragma once
// What the profiles need from the system, one per backend: the registry and line ends
// (the ANSI code page is in platform/text_encoding.h).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// HKEY_CURRENT_USER\<key>\<section>, value <name>: a string as it is, a DWORD as its
// signed decimal; nullopt when missing or of another type. Windows only.
std::optional<std::string> registry_read(const std::string& key, const std::string& section, const std::string& name);
struct RegistryValue {
    std::string section;
    std::string name;
    std::string text;
    bool is_number = false; // a DWORD of `number`, else the string `text`
    int number = 0;
};
// All values of one save: those of one section in one go where the system allows it.
bool registry_write(const std::string& key, const std::vector<RegistryValue>& values, std::string* error);

// Whether settings files end their lines in CR LF (on Windows), else in the file's own way.
bool settings_lines_end_in_crlf();

} // namespace platform
