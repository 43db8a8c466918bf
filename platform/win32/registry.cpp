// The registry side of platform::Profile: HKEY_CURRENT_USER\<key>\<section>.
#include "../src/profile_store.h"

#include "wide.h"

#include <windows.h>

#include <vector>

namespace platform {

using win32::error_text;
using win32::narrow;
using win32::widen;

namespace {

// Joins the two parts with one backslash, so key "Software\X" and section "Config" open
// "Software\X\Config" below HKEY_CURRENT_USER.
std::wstring subkey(const std::string& key, const std::string& section)
{
    return widen(key + "\\" + section);
}

} // namespace

// Gives any accepted value back as text. A DWORD is read as signed, so 0xFFFFFFFD comes back as
// "-3". A missing key or value, another type or a string above 64 KiB gives nullopt.
std::optional<std::string> registry_read(const std::string& key, const std::string& section, const std::string& name)
{
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey(key, section).c_str(), 0, KEY_QUERY_VALUE, &h) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring value_name = widen(name);
    std::optional<std::string> out;
    DWORD type = 0, size = 0;
    // With no data buffer this call reports only type and size, which choose the branch and the
    // buffer below.
    if (RegQueryValueExW(h, value_name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        // A settings value is small; anything else is not one of ours.
        if (type == REG_DWORD && size == sizeof(DWORD)) {
            DWORD number = 0;
            // The value can change between the two queries, so the type is checked again after the
            // data has arrived.
            if (RegQueryValueExW(h, value_name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&number), &size)
                    == ERROR_SUCCESS && type == REG_DWORD)
                out = std::to_string(static_cast<int32_t>(number));
        } else if ((type == REG_SZ || type == REG_EXPAND_SZ) && size <= 64 * 1024) {
            // One element more than the stored size. The string "ab" kept without a NUL has 4
            // bytes: 3 elements are allocated, got stays 4 and n is 2.
            std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
            DWORD got = DWORD(text.size() * sizeof(wchar_t));
            if (RegQueryValueExW(h, value_name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &got)
                    == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
                // The stored string need not end in a NUL, nor stop at the first one.
                size_t n = std::min<size_t>(got / sizeof(wchar_t), text.size());
                std::wstring w(text.data(), n);
                w.resize(std::wcslen(w.c_str()));
                out = narrow(w);
            }
        }
    }
    RegCloseKey(h);
    return out;
}

// A number, when given, wins over text and is stored as REG_DWORD; otherwise text is stored as
// REG_SZ, with a null text written as an empty string.
bool registry_write(const std::string& key, const std::string& section, const std::string& name,
                    const std::string* text, const int* number, std::string* error)
{
    auto fail = [&](LSTATUS code) {
        if (error)
            *error = "cannot write HKEY_CURRENT_USER\\" + key + "\\" + section + " " + name + ": " +
                error_text(DWORD(code));
        return false;
    };
    HKEY h = nullptr;
    // Opens the key if it exists and creates it, with its missing parents, if it does not.
    LSTATUS r = RegCreateKeyExW(HKEY_CURRENT_USER, subkey(key, section).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_SET_VALUE, nullptr, &h, nullptr);
    if (r != ERROR_SUCCESS)
        return fail(r);
    std::wstring value_name = widen(name);
    if (number) {
        DWORD d = static_cast<DWORD>(*number);
        r = RegSetValueExW(h, value_name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d), sizeof d);
    } else {
        std::wstring w = widen(text ? *text : std::string());
        // The size is in bytes and counts the final NUL, as REG_SZ expects: "12" is stored as 6
        // bytes.
        r = RegSetValueExW(h, value_name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()),
                           DWORD((w.size() + 1) * sizeof(wchar_t)));
    }
    RegCloseKey(h);
    return r == ERROR_SUCCESS || fail(r);
}

} // namespace platform
