#include "platform/whole_file.h"

#include "platform/file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::filesystem::path link_target(const std::filesystem::path& path)
{
    std::filesystem::path p = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(p, ec)) || ec)
            return p;
        std::filesystem::path to = std::filesystem::read_symlink(p, ec);
        if (ec)
            return p;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p;
}

WholeFile::WholeFile(std::filesystem::path path, bool executable)
    : m_path(std::move(path)), m_target(link_target(m_path)), m_executable(executable)
{
}

WholeFile::~WholeFile()
{
    if (m_stream)
        std::fclose(m_stream);
    if (!m_temp.empty() && !m_committed)
        ::unlink(m_temp.c_str());
}

std::string WholeFile::failure(const std::string& why) const
{
    return "cannot write " + path_text(m_path) + ": " + why;
}

bool WholeFile::fail(int code, std::string* error)
{
    if (error)
        *error = failure(std::strerror(code));
    if (m_stream) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
    return false;
}

bool WholeFile::open(std::string* error)
{
    // A device or a pipe (/dev/null, a FIFO) is written in place: there is nothing to keep.
    struct stat st;
    if (::stat(m_target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode))
            return fail(EISDIR, error);
        m_stream = std::fopen(m_target.c_str(), "wb");
        return m_stream ? true : fail(errno, error);
    }
    // In the target's own folder, so that the rename stays on one file system.
    std::filesystem::path dir = m_target.parent_path();
    std::string temp = (dir / ("." + m_target.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return fail(errno, error);
    m_temp = temp;
    // mkstemp makes the file private: give it the old file's mode, or what a new file gets.
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode_t mode = ::stat(m_target.c_str(), &st) == 0 ? st.st_mode & 07777 : 0666 & ~mask;
    if (m_executable)
        mode |= 0755 & ~mask;
    if (::fchmod(fd, mode) != 0 || !(m_stream = ::fdopen(fd, "wb"))) {
        int code = errno;
        ::close(fd);
        return fail(code, error);
    }
    return true;
}

bool WholeFile::finish(std::string* error)
{
    if (m_finished)
        return true;
    if (!m_stream)
        return fail(EBADF, error);
    if (std::fflush(m_stream) != 0 || (!m_temp.empty() && ::fsync(::fileno(m_stream)) != 0))
        return fail(errno, error);
    int closed = std::fclose(m_stream);
    m_stream = nullptr;
    if (closed != 0)
        return fail(errno, error);
    m_finished = true;
    return true;
}

bool WholeFile::commit(std::string* error)
{
    if (!finish(error))
        return false;
    if (!m_temp.empty() && ::rename(m_temp.c_str(), m_target.c_str()) != 0)
        return fail(errno, error);
    m_committed = true;
    return true;
}

bool write_whole_file(const std::filesystem::path& path, const std::function<bool(std::FILE*, std::string*)>& write,
                      std::string* error, bool executable)
{
    WholeFile file(path, executable);
    if (!file.open(error))
        return false;
    std::string why;
    if (!write(file.stream(), &why)) {
        if (error)
            *error = file.failure(why.empty() ? std::strerror(errno) : why);
        return false;
    }
    return file.commit(error);
}

bool write_whole_file(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string* error,
                      bool executable)
{
    return write_whole_file(
        path,
        [&](std::FILE* out, std::string* why) {
            if (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size())
                return true;
            *why = std::strerror(errno);
            return false;
        },
        error, executable);
}

} // namespace platform
