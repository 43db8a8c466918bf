// Replacing a file whole on Linux: mkstemp beside the target, fsync, rename(2).
#include "platform/whole_file.h"

#include "whole_file_system.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool WholeFile::open(std::string* error)
{
    // A device or a pipe (/dev/null, a FIFO) is written in place: there is nothing to keep.
    // Asked through the path as given: /dev/stdout on a pipe is a link to no file name.
    struct stat st;
    if (::stat(m_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode))
            return fail(std::strerror(EISDIR), error);
        m_stream = std::fopen(m_path.c_str(), "wb");
        return m_stream ? true : fail(std::strerror(errno), error);
    }
    // In the target's own folder, so that the rename stays on one file system.
    std::filesystem::path dir = m_target.parent_path();
    // Appended, not "." + name: GCC 12 takes that inlined concatenation for an overlapping
    // copy (GCC bug 105329) in a Release build.
    std::string hidden = ".";
    hidden += m_target.filename().string();
    hidden += ".XXXXXX";
    std::string temp = (dir / hidden).string();
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return fail(std::strerror(errno), error);
    m_temp = temp;
    // mkstemp makes the file private: give it the old file's mode, or what a new file gets.
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode_t mode = ::stat(m_target.c_str(), &st) == 0 ? st.st_mode & 07777 : 0666 & ~mask;
    if (m_executable)
        mode |= 0755 & ~mask;
    if (::fchmod(fd, mode) != 0 || !(m_stream = ::fdopen(fd, "wb"))) {
        std::string why = std::strerror(errno);
        ::close(fd);
        return fail(why, error);
    }
    return true;
}

namespace whole_file_system {

bool sync(std::FILE* stream, std::string* why)
{
    if (::fsync(::fileno(stream)) == 0)
        return true;
    *why = std::strerror(errno);
    return false;
}

bool move_over(const std::filesystem::path& from, const std::filesystem::path& to, std::string* why)
{
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    *why = std::strerror(errno);
    return false;
}

} // namespace whole_file_system

} // namespace platform
