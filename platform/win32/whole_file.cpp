// Replacing a file whole on Windows: a new file beside the target, FlushFileBuffers,
// MoveFileExW over it.
#include "platform/whole_file.h"

#include "wide.h"
#include "../src/whole_file_system.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>

namespace platform {

bool WholeFile::open(std::string* error)
{
    std::error_code ec;
    if (std::filesystem::is_directory(m_target, ec))
        return fail(std::strerror(EISDIR), error);
    // In the target's own folder, so that the move stays on one volume.
    std::filesystem::path dir = m_target.parent_path();
    HANDLE h = INVALID_HANDLE_VALUE;
    for (unsigned n = 0; h == INVALID_HANDLE_VALUE; ++n) {
        m_temp = dir / (L"." + m_target.filename().wstring() + L"." + std::to_wstring(GetCurrentProcessId()) + L"." +
                        std::to_wstring(n));
        h = CreateFileW(m_temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE && (GetLastError() != ERROR_FILE_EXISTS || n > 100)) {
            std::string why = win32::error_text(GetLastError());
            m_temp.clear();
            return fail(why, error);
        }
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return fail(std::strerror(errno), error);
    }
    if (!(m_stream = _fdopen(fd, "wb"))) {
        std::string why = std::strerror(errno);
        _close(fd);
        return fail(why, error);
    }
    return true;
}

namespace whole_file_system {

bool sync(std::FILE* stream, std::string* why)
{
    if (FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)))))
        return true;
    *why = win32::error_text(GetLastError());
    return false;
}

bool move_over(const std::filesystem::path& from, const std::filesystem::path& to, std::string* why)
{
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    *why = win32::error_text(GetLastError());
    return false;
}

} // namespace whole_file_system

} // namespace platform
