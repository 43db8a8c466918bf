// The kernel services on Windows: tick count and time, the module path, files read whole,
// settings files under %APPDATA% replaced with MoveFileEx.
#include "platform/file.h"
#include "platform/png.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/time.h"

#include "../src/profile_store.h"
#include "wide.h"

#include <new>
#include <vector>

namespace platform {

using win32::error_text;
using win32::narrow;
using win32::widen;

// --- time

uint32_t tick_count()
{
    // Milliseconds since the system started, in 32 bits. The count wraps to 0 after about 49.7
    // days, so measure an interval by unsigned subtraction and not by comparing two readings.
    return GetTickCount();
}

// The time is UTC, not local time. Months run from 1 to 12 and day_of_week from 0, which is
// Sunday.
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
        // A result equal to the buffer size means the path was cut off, so only a smaller n is
        // taken as complete. Otherwise the buffer doubles, 260 to 520 to 1040 characters, and the
        // call is repeated.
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
    // When the amount of memory cannot be read, the largest number stands in for it, so the memory
    // check in read_file refuses nothing.
    if (!GlobalMemoryStatusEx(&status))
        return UINT64_MAX;
    return status.ullTotalPhys;
}

namespace {

// Closes the file on every way out of read_file, including an exception thrown by the caller's
// allocate.
struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    ~Handle()
    {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
};

} // namespace

// Checks everything about the file before allocate is called, so a refused file costs no memory.
// The caller owns the buffer, and after a failure part of it may already be filled. An offset
// equal to the file size is accepted: allocate is asked for 0 bytes, the read loop does not run
// and the result is Ok.
ReadResult read_file(const std::filesystem::path& path, FileLimit limit,
                     const std::function<uint8_t*(size_t)>& allocate, std::string* error, uint64_t offset)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return ReadResult::Failed;
    };
    Handle file;
    // Other programs may go on reading, writing or deleting the file meanwhile.
    // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened too, so that it gets its own message
    // below instead of a plain access error.
    file.h = CreateFileW(path.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file.h == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        // Called for its message only. The code was saved first, and it decides whether the caller
        // hears Missing or Failed; the error text is set in both cases.
        fail(error_text(e));
        if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND || e == ERROR_INVALID_NAME)
            return ReadResult::Missing;
        return ReadResult::Failed;
    }
    BY_HANDLE_FILE_INFORMATION info {};
    if (!GetFileInformationByHandle(file.h, &info))
        return fail(error_text(GetLastError()));
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return fail("not a regular file (a folder)");
    if (GetFileType(file.h) != FILE_TYPE_DISK)
        return fail("not a regular file (a device)");
    uint64_t size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (offset > size)
        return fail("the offset " + std::to_string(offset) + " lies beyond the end of the file (" +
                    std::to_string(size) + " bytes)");
    uint64_t length = size - offset;
    if (length > limit.bytes)
        return fail(std::to_string(length) + " bytes is too large for " + std::string(limit.kind) + " (at most " +
                    std::to_string(limit.bytes) + ")");
    uint64_t memory = file_limit_of_memory();
    // The SIZE_MAX test matters in a 32-bit build, where the cast to size_t below would otherwise
    // cut the length.
    if (length > memory || length > SIZE_MAX)
        return fail(std::to_string(length) + " bytes is more than this machine's memory (" + std::to_string(memory) +
                    " bytes)");
    uint8_t* to = nullptr;
    try {
        to = allocate(size_t(length));
    } catch (const std::bad_alloc&) {
        return fail("not enough memory to read " + std::to_string(length) + " bytes");
    }
    LARGE_INTEGER at;
    at.QuadPart = LONGLONG(offset);
    if (!SetFilePointerEx(file.h, at, nullptr, FILE_BEGIN))
        return fail(error_text(GetLastError()));
    size_t done = 0;
    while (done < length) {
        // ReadFile counts in a DWORD, so one call asks for at most 1 GiB. A length of 2.5 GiB
        // takes at least three reads: 1, 1 and 0.5 GiB.
        DWORD want = DWORD(std::min<uint64_t>(length - done, 1u << 30)), got = 0;
        if (!ReadFile(file.h, to + done, want, &got, nullptr))
            return fail(error_text(GetLastError()));
        // Reading 0 bytes before the length is reached means the end of the file has moved, which
        // the sharing mode above permits. Without this test the loop would not end.
        if (got == 0)
            return fail("the file became shorter while it was read");
        done += got;
    }
    return ReadResult::Ok;
}

namespace {

// Serves both the byte vector and the string. The buffer is emptied at the start and again after a
// failure, so the caller never sees old contents or a half-read file.
template <class Buffer>
ReadResult read_into(const std::filesystem::path& path, FileLimit limit, Buffer* out, std::string* error,
                     uint64_t offset)
{
    out->clear();
    ReadResult result = read_file(
        path, limit,
        [&](size_t n) {
            out->resize(n);
            return reinterpret_cast<uint8_t*>(out->data());
        },
        error, offset);
    if (result != ReadResult::Ok)
        out->clear();
    return result;
}

} // namespace

ReadResult read_file(const std::filesystem::path& path, FileLimit limit, std::vector<uint8_t>* bytes,
                     std::string* error, uint64_t offset)
{
    return read_into(path, limit, bytes, error, offset);
}

ReadResult read_file(const std::filesystem::path& path, FileLimit limit, std::string* text, std::string* error,
                     uint64_t offset)
{
    return read_into(path, limit, text, error, offset);
}

// --- settings files

namespace {

std::filesystem::path folder_from_environment(const wchar_t* name)
{
    wchar_t buffer[MAX_PATH * 2];
    DWORD n = GetEnvironmentVariableW(name, buffer, DWORD(std::size(buffer)));
    // For a value that does not fit, the call returns the size it needs, which is at least the
    // buffer size. Such a value counts as unset and gives an empty path.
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

// Tries APPDATA, then USERPROFILE, then the Windows folder. If all three are empty, the relative
// path is returned as it is.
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
    // The older place keeps only the file name: "kvsave/kvss.ini" is looked for as kvss.ini in the
    // Windows folder. If that folder is unknown, an empty path is passed.
    return Profile(config_path(relative), windows.empty() ? windows : windows / relative.filename());
}

// Writes the whole text to a temporary file and moves it over the old one only after it has been
// written, flushed and closed, so a failed write leaves the old settings in place. Missing parent
// folders are created first.
bool replace_file(const std::filesystem::path& file, const std::string& text, std::string* error)
{
    std::error_code ec;
    std::filesystem::path dir = file.parent_path();
    if (!dir.empty()) {
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            set_error(error, "cannot create " + dir.string() + ": " + ec.message());
            return false;
        }
    }
    std::filesystem::path temp = file;
    // The temporary file sits in the same folder, so the move stays on one volume. The process id
    // keeps two programs apart: for process 1234, kvss.ini is first written as kvss.ini.new1234.
    temp += L".new" + std::to_wstring(GetCurrentProcessId());
    HANDLE h = CreateFileW(temp.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        set_error(error, "cannot write " + file.string() + ": " + error_text(GetLastError()));
        return false;
    }
    DWORD written = 0;
    bool ok = WriteFile(h, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size() &&
        FlushFileBuffers(h);
    // Taken before CloseHandle and DeleteFileW, which may change the last error.
    DWORD e = GetLastError();
    // CloseHandle stands first so that it runs even when the write has failed. The handle must be
    // closed before the file can be moved or deleted, as it was opened without sharing.
    ok = CloseHandle(h) && ok;
    if (ok && !MoveFileExW(temp.wstring().c_str(), file.wstring().c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        e = GetLastError();
    }
    if (!ok) {
        DeleteFileW(temp.wstring().c_str());
        set_error(error, "cannot write " + file.string() + ": " + error_text(e));
    }
    return ok;
}

// --- PNG files: the Windows savers draw on screen only.

bool write_png(const std::string& path, const ImageView&, std::string* error)
{
    set_error(error, "PNG files are written by the Linux build only");
    return false;
}

std::optional<Image> read_png(const std::string& path, std::string* error)
{
    set_error(error, "PNG files are read by the Linux build only");
    return std::nullopt;
}

} // namespace platform
