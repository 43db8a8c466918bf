#pragma once
// The encodings settings files come in: UTF-8, the ANSI code page of Windows (what Notepad
// calls "ANSI" and older programs wrote) and UTF-16 with a byte-order mark.

#include <string>
#include <string_view>

namespace platform::text_encoding {

// Well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool valid_utf8(std::string_view text);

// Windows-1252 and back. The five bytes it leaves undefined stand for the C1 controls of
// the same number, as Windows' own conversion has them, so every byte reads as something.
// utf8_to_cp1252 is false when a character has no byte there.
std::string cp1252_to_utf8(std::string_view bytes);
bool utf8_to_cp1252(std::string_view utf8, std::string* bytes);

// The system's ANSI code page: Windows-1252 on Linux (for files copied from Windows), the
// code page of the user's locale on Windows. One per backend.
std::string ansi_to_utf8(std::string_view bytes);
bool utf8_to_ansi(std::string_view utf8, std::string* bytes);

// UTF-8 when it is valid, else the ANSI code page: how a name read from a file is taken.
inline std::string utf8_or_ansi(std::string_view text)
{
    return valid_utf8(text) ? std::string(text) : ansi_to_utf8(text);
}

// UTF-16 (without its mark) to UTF-8; a lone surrogate or an odd last byte reads as U+FFFD.
std::string utf16_to_utf8(std::string_view bytes, bool big_endian);
// Invalid UTF-8 bytes are written as U+FFFD.
std::string utf8_to_utf16(std::string_view utf8, bool big_endian);

} // namespace platform::text_encoding
