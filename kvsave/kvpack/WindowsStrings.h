#pragma once
// Strings of a Windows program's string table: the host lists a screen saver by string 1, so
// a finished Windows saver carries its title there (and its notice in string 2) as well as
// in the data slot. Players of older tools have no string 2 and hold "title|notice" in 1.

#include <cstdint>
#include <string>
#include <vector>

namespace kvpack {

using Bytes = std::vector<uint8_t>;

// A file that starts as a Windows program does ("MZ").
bool IsWindowsProgram(const Bytes& file);

// The string the notice goes to, beside the title in string 1.
constexpr int kNoticeString = 2;

// Where string `id` (1 to 15) lies in each language of the string table: its UTF-16
// characters at `offset` in the file, `length` of them.
struct WindowsString {
    size_t offset = 0;
    size_t length = 0;
};
// False, with the reason, for a malformed program or one without that string.
bool FindWindowsString(const Bytes& file, int id, std::vector<WindowsString>* found, std::string* error);

// String `id` of the first language, up to its first NUL, as UTF-8.
bool ReadWindowsString(const Bytes& file, int id, std::string* text, std::string* error);

// Writes the UTF-8 `text` into string `id` of every language, padded with NULs to the
// string's length, which stays as it is. False when it does not fit.
bool WriteWindowsString(Bytes* file, int id, const std::string& text, std::string* error);

inline bool FindWindowsString1(const Bytes& file, std::vector<WindowsString>* found, std::string* error)
{
    return FindWindowsString(file, 1, found, error);
}
inline bool ReadWindowsString1(const Bytes& file, std::string* text, std::string* error)
{
    return ReadWindowsString(file, 1, text, error);
}
inline bool WriteWindowsString1(Bytes* file, const std::string& text, std::string* error)
{
    return WriteWindowsString(file, 1, text, error);
}

// The host's strings of a finished saver: with a string 2, the title into string 1 and the
// notice into string 2; else (an older player) "title|notice" into string 1.
bool WriteSaverStrings(Bytes* file, const std::string& titleAndNotice, std::string* error);

} // namespace kvpack
