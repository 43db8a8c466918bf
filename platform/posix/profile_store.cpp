// Settings files on Linux: under ${XDG_CONFIG_HOME:-$HOME/.config}; no registry.
#include "platform/profile.h"

#include "../src/profile_store.h"
#include "platform/text_encoding.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace platform {

std::filesystem::path config_path(const std::filesystem::path& relative)
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return std::filesystem::path(xdg) / relative;
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) {
        const passwd* pw = getpwuid(getuid());
        home = pw && pw->pw_dir ? pw->pw_dir : "/tmp";
    }
    return std::filesystem::path(home) / ".config" / relative;
}

Profile settings_profile(const std::filesystem::path& relative)
{
    return Profile(config_path(relative));
}

Profile registry_or_file_profile(const std::string&, const std::filesystem::path& relative)
{
    return Profile(config_path(relative));
}

bool settings_lines_end_in_crlf()
{
    return false;
}

namespace text_encoding {

std::string ansi_to_utf8(std::string_view bytes)
{
    return cp1252_to_utf8(bytes);
}

bool utf8_to_ansi(std::string_view utf8, std::string* bytes)
{
    return utf8_to_cp1252(utf8, bytes);
}

} // namespace text_encoding

// --- no registry here

std::optional<std::string> registry_read(const std::string&, const std::string&, const std::string&)
{
    return std::nullopt;
}

bool registry_write(const std::string& key, const std::vector<RegistryValue>&, std::string* error)
{
    if (error)
        *error = "cannot write HKEY_CURRENT_USER\\" + key + ": there is no registry on this system";
    return false;
}

} // namespace platform
