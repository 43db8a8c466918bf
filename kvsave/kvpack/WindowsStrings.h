#pragma once
// String 1 of a Windows program's string table: the host lists a screen saver by it, so a
// finished Windows saver carries its title and notice there as well as in the data slot.

#include <cstdint>
#include <string>
#include <vector>

namespace kvpack {

using Bytes = std::vector<uint8_t>;

// A file that starts as a Windows program does ("MZ").
bool IsWindowsProgram(const Bytes& file);

// Where string 1 lies in each language of the string table: its UTF-16 characters at
// `offset` in the file, `length` of them.
struct WindowsString {
    size_t offset = 0;
    size_t length = 0;
};
// False, with the reason, for a malformed program or one without a string 1.
bool FindWindowsString1(const Bytes& file, std::vector<WindowsString>* found, std::string* error);

// String 1 of the first language, up to its first NUL, as UTF-8.
bool ReadWindowsString1(const Bytes& file, std::string* text, std::string* error);

// Writes the UTF-8 `text` into string 1 of every language, padded with NULs to the
// string's length, which stays as it is. False when it does not fit.
bool WriteWindowsString1(Bytes* file, const std::string& text, std::string* error);

} // namespace kvpack
