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

std::wstring subkey(const std::string& key, const std::string& section)
{
    return widen(key + "\\" + section);
}

} // namespace

// Numbers come back as decimal text. A missing key or value, another type or a string over 64 KB
// gives nullopt.
std::optional<std::string> registry_read(const std::string& key, const std::string& section, const std::string& name)
{
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey(key, section).c_str(), 0, KEY_QUERY_VALUE, &h) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring value_name = widen(name);
    std::optional<std::string> out;
    DWORD type = 0, size = 0;
    // With no buffer this asks only for the type and size. The value can change before the second
    // query, so the type is checked again there.
    if (RegQueryValueExW(h, value_name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        // A settings value is small; anything else is not one of ours.
        if (type == REG_DWORD && size == sizeof(DWORD)) {
            DWORD number = 0;
            if (RegQueryValueExW(h, value_name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&number), &size)
                    == ERROR_SUCCESS && type == REG_DWORD)
                out = std::to_string(static_cast<int32_t>(number));
        } else if ((type == REG_SZ || type == REG_EXPAND_SZ) && size <= 64 * 1024) {
            // One zeroed character more than the size needs, so an odd size such as 5 bytes still
            // gets 3 characters. A string that has outgrown the buffer by the second query fails
            // it and is not returned.
            std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
            DWORD got = DWORD(text.size() * sizeof(wchar_t));
            if (RegQueryValueExW(h, value_name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &got)
                    == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
                // The stored string need not end in a NUL, nor stop at the first one.
                size_t n = std::min<size_t>(got / sizeof(wchar_t), text.size());
                std::wstring w(text.data(), n);
                // Cuts at the first NUL, so the stored terminator does not end up in the result.
                w.resize(std::wcslen(w.c_str()));
                out = narrow(w);
            }
        }
    }
    RegCloseKey(h);
    return out;
}

namespace {

// The kernel transaction manager: the values of one save commit together, or none of
// them. Loaded when there, so the plain calls remain where it is missing.
class RegistryTransaction {
public:
    // Any missing piece leaves m_transaction null, which sends create_key to the plain call and
    // makes commit do nothing. The library stays loaded because m_commit points into it.
    RegistryTransaction()
    {
        HMODULE ktm = LoadLibraryW(L"ktmw32.dll");
        HMODULE advapi = GetModuleHandleW(L"advapi32.dll");
        if (!ktm || !advapi)
            return;
        auto create = reinterpret_cast<HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, LPGUID, DWORD, DWORD, DWORD, DWORD,
                                                       LPWSTR)>(reinterpret_cast<void*>(GetProcAddress(ktm, "CreateTransaction")));
        m_commit = reinterpret_cast<BOOL(WINAPI*)(HANDLE)>(reinterpret_cast<void*>(GetProcAddress(ktm, "CommitTransaction")));
        m_createKey = reinterpret_cast<CreateKey>(reinterpret_cast<void*>(GetProcAddress(advapi, "RegCreateKeyTransactedW")));
        if (!create || !m_commit || !m_createKey)
            return;
        // Failure is INVALID_HANDLE_VALUE here; it becomes null so that the other methods have one
        // value to test.
        HANDLE t = create(nullptr, nullptr, 0, 0, 0, 0, nullptr);
        m_transaction = t == INVALID_HANDLE_VALUE ? nullptr : t;
    }
    ~RegistryTransaction()
    {
        if (m_transaction)
            CloseHandle(m_transaction); // without a commit: rolled back
    }
    // On success the caller owns the key in h and must close it.
    LSTATUS create_key(const std::wstring& subkey, HKEY* h)
    {
        if (m_transaction) {
            LSTATUS r = m_createKey(HKEY_CURRENT_USER, subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                                    nullptr, h, nullptr, m_transaction, nullptr);
            if (r != ERROR_CALL_NOT_IMPLEMENTED && r != ERROR_NOT_SUPPORTED)
                return r;
            CloseHandle(m_transaction); // this system has the calls in name only
            // Keeps the destructor from closing the handle twice and sends later keys straight to
            // the plain call.
            m_transaction = nullptr;
        }
        return RegCreateKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                               nullptr, h, nullptr);
    }
    // Without a transaction the values are already written, so there is nothing left that can
    // fail.
    LSTATUS commit()
    {
        if (!m_transaction || m_commit(m_transaction))
            return ERROR_SUCCESS;
        return LSTATUS(GetLastError());
    }

private:
    using CreateKey = LSTATUS(WINAPI*)(HKEY, LPCWSTR, DWORD, LPWSTR, DWORD, REGSAM, const LPSECURITY_ATTRIBUTES, PHKEY,
                                       LPDWORD, HANDLE, PVOID);
    HANDLE m_transaction = nullptr;
    BOOL(WINAPI* m_commit)(HANDLE) = nullptr;
    CreateKey m_createKey = nullptr;
};

} // namespace

bool registry_write(const std::string& key, const std::vector<RegistryValue>& values, std::string* error)
{
    std::string where;
    // Captures where by reference, so the message names the section, and the value if one failed,
    // as they stand at the time of the call.
    auto fail = [&](LSTATUS code) {
        if (error)
            *error = "cannot write HKEY_CURRENT_USER\\" + key + where + ": " + error_text(DWORD(code));
        return false;
    };
    RegistryTransaction transaction;
    // Marks values already written along with an earlier one of their section. Sections A, B, a
    // take two keys: the first pass writes values 0 and 2, the second value 1, and the third is
    // skipped.
    std::vector<bool> done(values.size(), false);
    for (size_t first = 0; first < values.size(); ++first) {
        if (done[first])
            continue;
        // One key, every value of its section.
        const std::string& section = values[first].section;
        where = "\\" + section;
        HKEY h = nullptr;
        LSTATUS r = transaction.create_key(subkey(key, section), &h);
        if (r != ERROR_SUCCESS)
            return fail(r);
        for (size_t i = first; i < values.size() && r == ERROR_SUCCESS; ++i) {
            const RegistryValue& v = values[i];
            // Registry key names ignore case, so sections that differ only in case are the same
            // key.
            if (done[i] || CompareStringOrdinal(widen(v.section).c_str(), -1, widen(section).c_str(), -1, TRUE) != CSTR_EQUAL)
                continue;
            done[i] = true;
            std::wstring value_name = widen(v.name);
            if (v.is_number) {
                DWORD d = static_cast<DWORD>(v.number);
                r = RegSetValueExW(h, value_name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d), sizeof d);
            } else {
                std::wstring w = widen(v.text);
                // The size is in bytes and includes the terminating NUL: "ab" is stored as 6
                // bytes.
                r = RegSetValueExW(h, value_name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()),
                                   DWORD((w.size() + 1) * sizeof(wchar_t)));
            }
            if (r != ERROR_SUCCESS)
                where += " " + v.name;
        }
        // Closed before the result is looked at, so a failed write does not leak the key.
        RegCloseKey(h);
        // Returning here destroys the transaction uncommitted, which undoes the values written
        // under it; plain writes stay.
        if (r != ERROR_SUCCESS)
            return fail(r);
    }
    where.clear();
    // Reached only when every value was written and every key closed. where is empty by now, as a
    // failed commit concerns no single section.
    LSTATUS r = transaction.commit();
    return r == ERROR_SUCCESS || fail(r);
}

} // namespace platform
