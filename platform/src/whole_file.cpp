// Replacing a file whole: what every system shares (links, messages, clean-up); each system
// opens, flushes and renames in whole_file_posix.cpp or win32/whole_file.cpp.
#include "platform/whole_file.h"

#include "platform/file.h"

#include "whole_file_system.h"

#include <cerrno>
#include <cstring>

namespace platform {

// Follows links one hop at a time, so that a replacement can leave the link itself in place. A
// missing path is returned as it is, so a dangling link gives the name it points to.
std::filesystem::path link_target(const std::filesystem::path& path)
{
    std::filesystem::path p = path;
    // The limit ends a cycle of links, which would otherwise loop forever.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(p, ec)) || ec)
            return p;
        std::filesystem::path to = std::filesystem::read_symlink(p, ec);
        if (ec)
            return p;
        // A relative link counts from its own folder: "/a/link" to "b/c" becomes "/a/b/c".
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p;
}

WholeFile::WholeFile(std::filesystem::path path, bool executable)
    : m_path(std::move(path)), m_target(link_target(m_path)), m_executable(executable)
{
}

// Without a commit the temporary file goes away here, which is how an early return cleans up.
WholeFile::~WholeFile()
{
    if (m_stream)
        std::fclose(m_stream);
    std::error_code ec;
    if (!m_temp.empty() && !m_committed)
        std::filesystem::remove(m_temp, ec);
}

std::string WholeFile::failure(const std::string& why) const
{
    return "cannot write " + path_text(m_path) + ": " + why;
}

// Returns false so that callers can return its result directly. Clearing m_temp keeps the
// destructor from removing that name again.
bool WholeFile::fail(const std::string& why, std::string* error)
{
    if (error)
        *error = failure(why);
    if (m_stream) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    std::error_code ec;
    if (!m_temp.empty())
        std::filesystem::remove(m_temp, ec);
    m_temp.clear();
    return false;
}

// May be called before commit, which calls it again: once finished, it returns true and does
// nothing.
bool WholeFile::finish(std::string* error)
{
    if (m_finished)
        return true;
    if (!m_stream)
        return fail("the file was not opened", error);
    std::string why;
    if (std::fflush(m_stream) != 0)
        return fail(std::strerror(errno), error);
    // A device or a pipe written in place has no temporary file and nothing to sync.
    if (!m_temp.empty() && !whole_file_system::sync(m_stream, &why))
        return fail(why, error);
    int closed = std::fclose(m_stream);
    // Cleared before the result is checked: the stream is gone even when fclose fails, and fail
    // would close it a second time.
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
    std::string why;
    // The rename comes after finish has flushed, synced and closed the temporary file, so the
    // target's name does not come to stand for half-written contents.
    if (!m_temp.empty() && !whole_file_system::move_over(m_temp, m_target, &why))
        return fail(why, error);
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
        // The callback may leave its reason empty; errno then supplies one.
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
            // An empty span may have a null data(), so fwrite is skipped for it.
            if (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size())
                return true;
            *why = std::strerror(errno);
            return false;
        },
        error, executable);
}

} // namespace platform
