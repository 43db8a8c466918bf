// The kernel services on Windows: tick count and time, the module path, files read whole
// and replaced whole, settings files under %APPDATA%.
#include "platform/file.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/time.h"

#include "../src/file_system.h"
#include "../src/profile_store.h"
#include "platform/text_encoding.h"
#include "wide.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

namespace platform {

using win32::error_text;
using win32::narrow;
using win32::widen;

// --- time

uint32_t tick_count()
{
    // The count wraps to zero after about 49.7 days (2^32 ms), so intervals belong in unsigned
    // 32-bit subtraction: from 0xFFFFFFF0 to 0x10 gives 0x20, that is 32 ms.
    return GetTickCount();
}

SystemTime system_time()
{
    SYSTEMTIME st;
    // This gives UTC, not local time. Months count from 1, while days of the week count from 0 for
    // Sunday.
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

std::string saver_file_name(const std::string& stem)
{
    return stem + ".scr";
}

// Asks again with a doubled buffer (260, 520, 1040 characters and so on) until the whole path
// fits. An empty path means that Windows gave none.
std::filesystem::path self_executable_path()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0)
            return {};
        // A path that doesn't fit is cut and the returned length equals the buffer's, so only a
        // strictly smaller n proves that nothing was lost.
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

uint32_t process_id()
{
    return GetCurrentProcessId();
}

std::string program_name()
{
    // Only the last extension goes: platform_base_test.exe gives platform_base_test. If the path
    // could not be had, the name is empty as well.
    return narrow(self_executable_path().stem().wstring());
}

int usable_cpus()
{
    // The process's mask covers its processor group (64 CPUs at most).
    DWORD_PTR process = 0, system = 0;
    // Windows reports a zero mask for a process with threads in several processor groups; such a
    // process takes the count from GetSystemInfo below.
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process) {
        int n = 0;
        // Each pass clears the lowest set bit, so the loop runs once per usable CPU: 1011 becomes
        // 1010, 1000, 0, which counts 3.
        for (; process; process &= process - 1)
            ++n;
        return n;
    }
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return std::max(1, static_cast<int>(info.dwNumberOfProcessors));
}

// --- files

uint64_t file_limit_of_memory()
{
    MEMORYSTATUSEX status {};
    // Windows refuses the call unless the structure's size is filled in first.
    status.dwLength = sizeof status;
    // Without an answer, memory sets no limit: the largest value lets every size pass.
    if (!GlobalMemoryStatusEx(&status))
        return UINT64_MAX;
    return status.ullTotalPhys;
}

namespace file_system {

namespace {

// Owns the handle from construction and closes it when destroyed. The size is the one seen at
// opening and does not follow later growth or cutting of the file.
class WindowsFile final : public RegularFile {
public:
    WindowsFile(HANDLE h, uint64_t size) : m_h(h), m_size(size) {}
    ~WindowsFile() override { CloseHandle(m_h); }
    uint64_t size() const override { return m_size; }
    // Returns the number of bytes read, 0 at the end of the file, or -1 with *error set. One call
    // may deliver less than asked, so a caller who needs the full length must loop, moving the
    // offset on by each result.
    int64_t read_at(uint64_t offset, uint8_t* to, size_t length, std::string* error) override
    {
        // On a handle opened without FILE_FLAG_OVERLAPPED, the offset in OVERLAPPED makes
        // ReadFile read there and wait for it.
        OVERLAPPED at {};
        // The 64-bit offset is split in halves: 0x100000010 becomes Offset 0x10 and OffsetHigh 1.
        at.Offset = DWORD(offset);
        at.OffsetHigh = DWORD(offset >> 32);
        // ReadFile counts in 32 bits, so a longer request is cut to 1 GiB rather than having its
        // upper bits dropped.
        DWORD want = DWORD(std::min<uint64_t>(length, 1u << 30)), got = 0;
        if (!ReadFile(m_h, to, want, &got, &at)) {
            DWORD e = GetLastError();
            // With an offset given this way, a read that starts at or past the end fails with this
            // code instead of succeeding with zero bytes; it is an ordinary end, not an error.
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

// On Ok, *file takes over the handle. Otherwise *file is left as it was, *error says why, and
// Missing is told apart from Failed so that a caller can treat an absent file differently from an
// unreadable one.
ReadResult open_regular_file(const std::filesystem::path& path, std::unique_ptr<RegularFile>* file,
                             std::string* error)
{
    // Sharing everything, deletion included, lets another program rename or replace the file while
    // it is read. FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened too, so that it gets its own
    // message below.
    HANDLE h = CreateFileW(path.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        *error = error_text(e);
        if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND || e == ERROR_INVALID_NAME)
            return ReadResult::Missing;
        return ReadResult::Failed;
    }
    // The argument is worked out before the body runs, so GetLastError is read before CloseHandle
    // can change it.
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

// Gives an empty path when the variable is unset or empty (n is 0) and when its value is too long,
// as n is then the size needed, at least that of the buffer.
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

} // namespace

// Takes the first folder that can be found: APPDATA, USERPROFILE, then the Windows folder. If none
// is found, the result is the relative path itself, which then depends on the current directory.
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
    // "kvsave/kvss.ini" has its older place at kvss.ini directly in the Windows folder. If that
    // folder is unknown the older path stays empty, rather than becoming a bare name in the
    // current directory.
    return Profile(config_path(relative), windows.empty() ? windows : windows / relative.filename());
}

Profile registry_or_file_profile(const std::string& key, const std::filesystem::path&)
{
    return Profile::registry(key);
}

bool settings_lines_end_in_crlf()
{
    return true;
}

// --- the ANSI code page

namespace text_encoding {

std::string ansi_to_utf8(std::string_view bytes)
{
    // MultiByteToWideChar treats a length of zero as an error, so empty text must not reach it.
    if (bytes.empty())
        return {};
    // The first call only measures. As the length is given explicitly, n counts no final NUL and
    // fits the string exactly.
    int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    if (n <= 0)
        return cp1252_to_utf8(bytes);
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), wide.data(), n);
    return narrow(wide);
}

// Succeeds only if every character exists in the ANSI code page; on failure *bytes keeps its old
// content, so the caller can still choose another encoding.
bool utf8_to_ansi(std::string_view utf8, std::string* bytes)
{
    if (!valid_utf8(utf8))
        return false;
    std::wstring wide = widen(utf8);
    if (wide.empty()) {
        bytes->clear();
        return true;
    }
    BOOL lossy = FALSE;
    // Without WC_NO_BEST_FIT_CHARS, Windows would swap a missing character for a similar one and
    // not report it. With the flag it uses the default character and sets lossy.
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()), nullptr, 0, nullptr, &lossy);
    if (n <= 0 || lossy)
        return false;
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()), out.data(), n, nullptr, &lossy);
    if (lossy)
        return false;
    *bytes = std::move(out);
    return true;
}

} // namespace text_encoding

// --- files replaced as a whole
//
// A writer keeps its temporary file open without sharing from creation to rename, so
// another's clean-up cannot delete it; one whose writer was killed is closed, and goes.

namespace {

// NAME.new<process id>: what earlier versions wrote before their rename.
bool is_earlier_temporary_name(std::wstring_view found, std::wstring_view name)
{
    // For the name kvss.ini, "kvss.ini.new4242" passes. "kvss.ini.newer" fails on its letters, and
    // "kvss.ini.new" on its length, since at least one digit is required.
    if (found.size() <= name.size() + 4 || found.substr(0, name.size()) != name || found.substr(name.size(), 4) != L".new")
        return false;
    return found.find_first_not_of(L"0123456789", name.size() + 4) == std::wstring_view::npos;
}

// The search patterns are wider than the names wanted, so each find is checked exactly before it
// is deleted. Files that only look alike, such as kvss.ini.newer, stay.
void remove_abandoned_temporaries(const std::filesystem::path& dir, const std::wstring& name)
{
    for (const std::wstring& pattern : {L"." + name + L".*", name + L".new*"}) {
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW((dir / pattern).wstring().c_str(), &found);
        if (find == INVALID_HANDLE_VALUE)
            continue;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                (is_atomic_temporary_name(narrow(found.cFileName), narrow(name)) ||
                 is_earlier_temporary_name(found.cFileName, name)))
                DeleteFileW((dir / found.cFileName).wstring().c_str()); // fails while its writer holds it
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
}

// Makes six characters from 0-9 and a-z out of the clock, the process id and a counter. The
// counter sets apart calls made within one clock tick, also from several threads. Names can still
// collide, which AtomicFileWriter::open handles by trying again.
std::wstring six_letters()
{
    static const wchar_t kLetters[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
    static LONG counter = 0;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    uint64_t n = uint64_t(now.QuadPart) * 2654435761u ^ (uint64_t(GetCurrentProcessId()) << 20) ^
        uint64_t(InterlockedIncrement(&counter)) * 40503u;
    std::wstring out;
    for (int i = 0; i < 6; ++i, n /= 36)
        out += kLetters[n % 36];
    return out;
}

// Renames an open file over another: the handle stays the writer's until it is in place.
bool rename_open_file(HANDLE h, const std::filesystem::path& to)
{
    std::wstring target = to.wstring();
    // The structure already has room for one character, so the zeroed buffer leaves a NUL after
    // the name. FileNameLength below counts bytes and leaves that NUL out.
    std::vector<BYTE> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = DWORD(target.size() * sizeof(wchar_t));
    std::copy(target.begin(), target.end(), info->FileName);
    return SetFileInformationByHandle(h, FileRenameInfo, info, DWORD(buffer.size()));
}

} // namespace

// Starts a new temporary file beside the target, in the same folder, so that the later rename
// stays on one volume and replaces the target in one step. The target itself is not touched before
// commit.
bool AtomicFileWriter::open(std::string* error)
{
    abandon();
    std::error_code ec;
    // Links are followed so that the file they lead to is replaced, not the link. Making the path
    // absolute keeps it valid if the current directory changes before commit.
    m_target = std::filesystem::absolute(file_system::link_target(m_file), ec);
    if (ec)
        return fail(error, ec.message());
    if (std::filesystem::is_directory(m_target, ec))
        return fail(error, std::strerror(EISDIR));
    const std::filesystem::path dir = m_target.parent_path();
    const std::wstring name = m_target.filename().wstring();
    remove_abandoned_temporaries(dir, name);
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::filesystem::path temp = dir / (L"." + name + L"." + six_letters());
        // DELETE is needed both to rename and to discard the file through its handle. CREATE_NEW
        // refuses a name that exists, so another writer's file is never overwritten; that case
        // draws new letters.
        HANDLE h = CreateFileW(temp.wstring().c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            DWORD e = GetLastError();
            if (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS)
                continue;
            return fail(error, error_text(e));
        }
        m_temp = temp;
        m_handle = reinterpret_cast<intptr_t>(h);
        return true;
    }
    return fail(error, "cannot make a temporary file beside it");
}

bool AtomicFileWriter::write(const void* data, size_t size, std::string* error)
{
    if (m_handle == -1)
        return fail(error, "not open");
    HANDLE h = reinterpret_cast<HANDLE>(m_handle);
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        DWORD want = DWORD(std::min<size_t>(size, 1u << 30)), written = 0;
        // A write that succeeds without taking a byte counts as failure, or the loop would never
        // end.
        if (!WriteFile(h, p, want, &written, nullptr) || written == 0) {
            // The code is fetched before abandon, whose own system calls may overwrite it.
            DWORD e = GetLastError();
            abandon();
            return fail(error, error_text(e));
        }
        p += written;
        size -= written;
    }
    return true;
}

// Puts the data on disk and gives up the handle, so that many files can wait for commit without
// each staying open. Calling it again does nothing, and write refuses from here on.
bool AtomicFileWriter::finish(std::string* error)
{
    if (m_finished)
        return true;
    if (m_handle == -1)
        return fail(error, "not open");
    HANDLE h = reinterpret_cast<HANDLE>(m_handle);
    if (!FlushFileBuffers(h)) {
        DWORD e = GetLastError();
        abandon();
        return fail(error, error_text(e));
    }
    CloseHandle(h);
    m_handle = -1;
    m_finished = true;
    return true;
}

// Puts the temporary file in the target's place after open or finish. On failure the temporary
// file is discarded and the old target remains.
bool AtomicFileWriter::commit(std::string* error)
{
    if (m_handle == -1 && !m_finished)
        return fail(error, "not open");
    HANDLE h = reinterpret_cast<HANDLE>(m_handle);
    // Renamed by its handle while still held, unless finished.
    bool moved = m_finished
        ? MoveFileExW(m_temp.c_str(), m_target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
        : FlushFileBuffers(h) && rename_open_file(h, m_target);
    if (!moved) {
        DWORD e = GetLastError();
        abandon();
        return fail(error, error_text(e));
    }
    if (!m_finished)
        CloseHandle(h);
    m_handle = -1;
    m_finished = false;
    m_temp.clear();
    return true;
}

// Discards whatever is pending and may be called in any state. A finished file is closed and goes
// by name; an open one goes through its handle. Both never apply at once, because finish sets
// m_handle to -1. The writer can be opened again afterwards.
void AtomicFileWriter::abandon()
{
    if (m_finished)
        DeleteFileW(m_temp.c_str());
    m_finished = false;
    if (m_handle != -1) {
        HANDLE h = reinterpret_cast<HANDLE>(m_handle);
        // Deleted on close, by the handle that has the DELETE right.
        FILE_DISPOSITION_INFO dispose {};
        dispose.DeleteFile = TRUE;
        SetFileInformationByHandle(h, FileDispositionInfo, &dispose, sizeof dispose);
        CloseHandle(h);
    }
    m_handle = -1;
    m_temp.clear();
}

} // namespace platform
