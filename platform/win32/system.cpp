// The kernel services on Windows: tick count and time, the module path, files read whole,
// settings files under %APPDATA% replaced with MoveFileEx.
#include "platform/file.h"
#include "platform/png.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/time.h"

#include "../src/file_system.h"
#include "../src/profile_store.h"
#include "wide.h"

#include <algorithm>
#include <new>
#include <vector>

namespace platform {

using win32::error_text;
using win32::narrow;
using win32::widen;

// --- time

uint32_t tick_count()
{
    return GetTickCount();
}

SystemTime system_time()
{
    SYSTEMTIME st;
    GetSystemTime(&st);
    SystemTime t;
    t.year = st.wYear;
    t.month = st.wMonth;
    t.day_of_week = st.wDayOfWeek;
    t.day = st.wDay;
    t.hour = st.wHour;
    t.minute = st.wMinute;
    t.second = st.wSecond;
    t.milliseconds = st.wMilliseconds;
    return t;
}

std::time_t seconds_now()
{
    return std::time(nullptr);
}

// --- the program's file

std::filesystem::path self_executable_path()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0)
            return {};
        if (n < path.size()) {
            path.resize(n);
            return std::filesystem::path(path);
        }
        path.resize(path.size() * 2);
    }
}

std::filesystem::path self_executable_file()
{
    return self_executable_path();
}

std::string program_name()
{
    return narrow(self_executable_path().stem().wstring());
}

// --- files

uint64_t file_limit_of_memory()
{
    MEMORYSTATUSEX status {};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return UINT64_MAX;
    return status.ullTotalPhys;
}

namespace file_system {

namespace {

class WindowsFile final : public RegularFile {
public:
    WindowsFile(HANDLE h, uint64_t size) : m_h(h), m_size(size) {}
    ~WindowsFile() override { CloseHandle(m_h); }
    uint64_t size() const override { return m_size; }
    int64_t read_at(uint64_t offset, uint8_t* to, size_t length, std::string* error) override
    {
        // On a handle opened without FILE_FLAG_OVERLAPPED, the offset in OVERLAPPED makes
        // ReadFile read there and wait for it.
        OVERLAPPED at {};
        at.Offset = DWORD(offset);
        at.OffsetHigh = DWORD(offset >> 32);
        DWORD want = DWORD(std::min<uint64_t>(length, 1u << 30)), got = 0;
        if (!ReadFile(m_h, to, want, &got, &at)) {
            DWORD e = GetLastError();
            if (e == ERROR_HANDLE_EOF)
                return 0;
            *error = error_text(e);
            return -1;
        }
        return got;
    }

private:
    HANDLE m_h;
    uint64_t m_size;
};

} // namespace

ReadResult open_regular_file(const std::filesystem::path& path, std::unique_ptr<RegularFile>* file,
                             std::string* error)
{
    HANDLE h = CreateFileW(path.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        *error = error_text(e);
        if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND || e == ERROR_INVALID_NAME)
            return ReadResult::Missing;
        return ReadResult::Failed;
    }
    auto fail = [&](const std::string& why) {
        CloseHandle(h);
        *error = why;
        return ReadResult::Failed;
    };
    BY_HANDLE_FILE_INFORMATION info {};
    if (!GetFileInformationByHandle(h, &info))
        return fail(error_text(GetLastError()));
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return fail("not a regular file (a folder)");
    if (GetFileType(h) != FILE_TYPE_DISK)
        return fail("not a regular file (a device)");
    *file = std::make_unique<WindowsFile>(h, (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    return ReadResult::Ok;
}

} // namespace file_system

// --- settings files

namespace {

std::filesystem::path folder_from_environment(const wchar_t* name)
{
    wchar_t buffer[MAX_PATH * 2];
    DWORD n = GetEnvironmentVariableW(name, buffer, DWORD(std::size(buffer)));
    return n > 0 && n < std::size(buffer) ? std::filesystem::path(std::wstring(buffer, n)) : std::filesystem::path();
}

std::filesystem::path windows_folder()
{
    wchar_t buffer[MAX_PATH];
    UINT n = GetWindowsDirectoryW(buffer, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::filesystem::path(std::wstring(buffer, n)) : std::filesystem::path();
}

void set_error(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

} // namespace

std::filesystem::path config_path(const std::filesystem::path& relative)
{
    std::filesystem::path base = folder_from_environment(L"APPDATA");
    if (base.empty())
        base = folder_from_environment(L"USERPROFILE");
    if (base.empty())
        base = windows_folder();
    return base / relative;
}

Profile settings_profile(const std::filesystem::path& relative)
{
    // The savers of the 1990s kept a bare file name, which put it in the Windows folder.
    std::filesystem::path windows = windows_folder();
    return Profile(config_path(relative), windows.empty() ? windows : windows / relative.filename());
}

bool replace_file(const std::filesystem::path& file, const std::string& text, std::string* error)
{
    std::error_code ec;
    std::filesystem::path dir = file.parent_path();
    if (!dir.empty()) {
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            set_error(error, "cannot create " + path_text(dir) + ": " + ec.message());
            return false;
        }
    }
    std::filesystem::path temp = file;
    temp += L".new" + std::to_wstring(GetCurrentProcessId());
    HANDLE h = CreateFileW(temp.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        set_error(error, "cannot write " + path_text(file) + ": " + error_text(GetLastError()));
        return false;
    }
    DWORD written = 0;
    bool ok = WriteFile(h, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size() &&
        FlushFileBuffers(h);
    DWORD e = GetLastError();
    ok = CloseHandle(h) && ok;
    if (ok && !MoveFileExW(temp.wstring().c_str(), file.wstring().c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        e = GetLastError();
    }
    if (!ok) {
        DeleteFileW(temp.wstring().c_str());
        set_error(error, "cannot write " + path_text(file) + ": " + error_text(e));
    }
    return ok;
}

// --- PNG files: the Windows savers draw on screen only.

bool write_png(const std::string& path, const ImageView&, std::string* error)
{
    set_error(error, "this Windows build writes no PNG files");
    return false;
}

bool encode_png(const ImageView&, std::vector<uint8_t>*, std::string* error)
{
    set_error(error, "this Windows build writes no PNG files");
    return false;
}

std::optional<Image> read_png(const std::string& path, std::string* error)
{
    set_error(error, "this Windows build reads no PNG files; use a BMP picture");
    return std::nullopt;
}

} // namespace platform
