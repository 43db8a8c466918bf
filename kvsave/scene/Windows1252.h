#pragma once
// Text in memory is UTF-8. A scene's 8-bit strings and the saver's title slot are
// Windows-1252 (its 16-bit strings UTF-16), so text is converted where it is read or
// written.

#include <cstdint>
#include <string>
#include <string_view>

namespace kvsave {

// Every byte has a character: the five the code page leaves out stand for the control
// characters of the same number, so text read and written again keeps its bytes.
std::string Windows1252ToUtf8(std::string_view bytes);

// False, with the reason in *error, when `utf8` is not UTF-8 or holds a character
// Windows-1252 has not, e.g. "\"中\" (U+4E2D) is not a Windows-1252 character".
bool Utf8ToWindows1252(std::string_view utf8, std::string* out, std::string* error);

// Little-endian UTF-16 units; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const uint8_t* units, size_t count);

} // namespace kvsave
