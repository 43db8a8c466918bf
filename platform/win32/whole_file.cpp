// Replacing a file whole on Windows: a new file beside the target, FlushFileBuffers,
// MoveFileExW over it.
#include "platform/whole_file.h"

#include "wide.h"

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

bool WholeFile::finish(std::string* error)
{
    if (m_finished)
        return true;
    if (!m_stream)
        return fail("the file was not opened", error);
    if (std::fflush(m_stream) != 0)
        return fail(std::strerror(errno), error);
    if (!FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(m_stream)))))
        return fail(win32::error_text(GetLastError()), error);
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
    if (!MoveFileExW(m_temp.c_str(), m_target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail(win32::error_text(GetLastError()), error);
    m_committed = true;
    return true;
}

} // namespace platform
