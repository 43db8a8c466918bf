// Settings files on Linux: under ${XDG_CONFIG_HOME:-$HOME/.config}, replaced with rename(2).

// GCC 12 takes the path concatenation of the temporary file's name, once libstdc++'s
// operator+ is inlined, for an overlapping copy (GCC bug 105329), a false alarm.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include "platform/profile.h"

#include "profile_store.h"

#include "platform/whole_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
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

namespace {

void set_error(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

bool write_all(int fd, const std::string& text)
{
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    return true;
}

} // namespace

bool replace_file(const std::filesystem::path& link, const std::string& text, std::string* error)
{
    // A link is kept as a link (dotfile managers keep settings so): the file it ends in
    // is replaced, from a temporary file in that file's own folder, so the rename stays
    // on one file system.
    const std::filesystem::path file = link_target(link);
    std::error_code ec;
    std::filesystem::path dir = file.parent_path();
    if (!dir.empty()) {
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            set_error(error, "cannot create " + dir.string() + ": " + ec.message());
            return false;
        }
    }
    std::string temp = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        set_error(error, "cannot write " + link.string() + ": " + std::strerror(errno));
        return false;
    }
    // mkstemp makes the file private; a settings file is as readable as any other.
    struct stat st;
    if (::stat(file.c_str(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);
    else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    bool ok = write_all(fd, text) && ::fsync(fd) == 0;
    int e = errno;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), file.c_str()) != 0) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        set_error(error, "cannot write " + link.string() + ": " + std::strerror(e));
    }
    return ok;
}

// --- no registry here

std::optional<std::string> registry_read(const std::string&, const std::string&, const std::string&)
{
    return std::nullopt;
}

bool registry_write(const std::string& key, const std::string&, const std::string&, const std::string*, const int*,
                    std::string* error)
{
    if (error)
        *error = "cannot write HKEY_CURRENT_USER\\" + key + ": there is no registry on this system";
    return false;
}

} // namespace platform
