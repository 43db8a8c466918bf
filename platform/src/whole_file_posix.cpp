// Replacing a file whole on Linux: mkstemp beside the target, fsync, rename(2).
#include "platform/whole_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool WholeFile::open(std::string* error)
{
    // A device or a pipe (/dev/null, a FIFO) is written in place: there is nothing to keep.
    struct stat st;
    if (::stat(m_target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode))
            return fail(std::strerror(EISDIR), error);
        m_stream = std::fopen(m_target.c_str(), "wb");
        return m_stream ? true : fail(std::strerror(errno), error);
    }
    // In the target's own folder, so that the rename stays on one file system.
    std::filesystem::path dir = m_target.parent_path();
    std::string temp = (dir / ("." + m_target.filename().string() + ".XXXXXX")).string();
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

bool WholeFile::finish(std::string* error)
{
    if (m_finished)
        return true;
    if (!m_stream)
        return fail("the file was not opened", error);
    if (std::fflush(m_stream) != 0 || (!m_temp.empty() && ::fsync(::fileno(m_stream)) != 0))
        return fail(std::strerror(errno), error);
    int closed = std::fclose(m_stream);
    m_stream = nullptr;
    if (closed != 0)
        return fail(std::strerror(errno), error);
    m_finished = true;
    return true;
}

bool WholeFile::commit(std::string* error)
{
    if (!finish(error))
        return false;
    if (!m_temp.empty() && ::rename(m_temp.c_str(), m_target.c_str()) != 0)
        return fail(std::strerror(errno), error);
    m_committed = true;
    return true;
}

} // namespace platform
