/*
 * Converts text between UTF-8 and UTF-16 and turns system error codes into readable UTF-8. Both
 * conversions call Windows twice, first for the length and then to fill a string of that length.
 * error_text builds on narrow for the system's message.
 */
#pragma once
// UTF-8 inside, UTF-16 at the Win32 calls.

#include <windows.h>

#include <string>
#include <string_view>

namespace platform::win32 {

inline std::wstring widen(std::string_view utf8)
{
    // The conversion call treats a zero length as an error, so empty text returns early.
    if (utf8.empty())
        return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

inline std::string narrow(std::wstring_view wide)
{
    if (wide.empty())
        return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// The system's message for a GetLastError code, without its line break.
inline std::string error_text(DWORD code)
{
    // The system allocates this buffer, hence LocalFree. A code without a message leaves it null
    // and gives "error 12345".
    wchar_t* buffer = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = buffer ? narrow(buffer) : "error " + std::to_string(code);
    if (buffer)
        LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

} // namespace platform::win32
