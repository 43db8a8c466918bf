/*
 * Converts text between UTF-8 and Windows-1252 or UTF-16 bytes, and checks UTF-8. next_utf8
 * decodes and append_utf8 encodes one character at a time, and the public functions loop over
 * them. They differ on bad input: utf8_to_cp1252 fails as a whole, while the UTF-16 conversions
 * put in a replacement character and carry on.
 */
#include "platform/text_encoding.h"

#include <cstdint>

namespace platform::text_encoding {

namespace {

// 0x80..0x9F of Windows-1252; 0xA0..0xFF are Latin-1's.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char32_t kReplacement = 0xFFFD;

void append_utf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The character at text[*at], moving past it; kReplacement (one byte on) for a bad one.
char32_t next_utf8(std::string_view text, size_t* at, bool* bad)
{
    const auto byte = [&](size_t i) { return uint8_t(text[i]); };
    uint8_t b = byte(*at);
    // Length 0 marks a byte that cannot start a character: 0x80..0xBF are continuation bytes, 0xC0
    // and 0xC1 could only begin overlong forms, and anything above 0xF4 would pass U+10FFFF.
    size_t length = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (length == 1) {
        ++*at;
        return b;
    }
    if (length == 0 || *at + length > text.size()) {
        *bad = true;
        ++*at;
        return kReplacement;
    }
    // Strips the length bits from the lead byte: for 0xE2, of length 3, the mask is 0x0F and c
    // starts as 2.
    char32_t c = b & (0xFF >> (length + 1));
    for (size_t i = 1; i < length; ++i) {
        uint8_t t = byte(*at + i);
        if ((t & 0xC0) != 0x80) {
            *bad = true;
            // Skips the lead byte only, so a good character right after a cut-off one is still
            // read.
            ++*at;
            return kReplacement;
        }
        c = (c << 6) | (t & 0x3F);
    }
    const char32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms (E0 80 80 decodes to 0, below the 0x800 that three bytes need),
    // surrogates and values past U+10FFFF.
    if (c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        *bad = true;
        ++*at;
        return kReplacement;
    }
    *at += length;
    return c;
}

} // namespace

bool valid_utf8(std::string_view text)
{
    bool bad = false;
    // next_utf8 sets `bad` but does not clear it, so it must start false.
    for (size_t at = 0; at < text.size() && !bad;) {
        if (uint8_t(text[at]) < 0x80)
            ++at;
        else
            next_utf8(text, &at, &bad);
    }
    return !bad;
}

std::string cp1252_to_utf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (char ch : bytes) {
        uint8_t b = uint8_t(ch);
        append_utf8(out, b >= 0x80 && b < 0xA0 ? char32_t(kHigh[b - 0x80]) : char32_t(b));
    }
    return out;
}

// *bytes is written only on success; a character without a Windows-1252 byte fails the whole text.
bool utf8_to_cp1252(std::string_view utf8, std::string* bytes)
{
    std::string out;
    bool bad = false;
    for (size_t at = 0; at < utf8.size();) {
        char32_t c = next_utf8(utf8, &at, &bad);
        if (bad)
            return false;
        // U+0080..U+009F do not pass straight through: like everything else outside these ranges
        // they must be found in kHigh, and the byte is the index plus 0x80.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += char(c);
            continue;
        }
        size_t i = 0;
        while (i < 32 && kHigh[i] != c)
            ++i;
        if (i == 32)
            return false;
        out += char(0x80 + i);
    }
    *bytes = std::move(out);
    return true;
}

std::string utf16_to_utf8(std::string_view bytes, bool big_endian)
{
    const auto unit = [&](size_t i) -> char32_t {
        uint8_t a = uint8_t(bytes[2 * i]), b = uint8_t(bytes[2 * i + 1]);
        return big_endian ? char32_t(a << 8 | b) : char32_t(b << 8 | a);
    };
    const size_t units = bytes.size() / 2;
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < units; ++i) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            // Each half of a pair carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate without its partner has no valid UTF-8 form.
            c = kReplacement;
        }
        append_utf8(out, c);
    }
    if (bytes.size() % 2)
        append_utf8(out, kReplacement);
    return out;
}

// Writes no byte order mark. `bad` is not looked at, since next_utf8 already returns the
// replacement character for a bad byte.
std::string utf8_to_utf16(std::string_view utf8, bool big_endian)
{
    std::string out;
    out.reserve(utf8.size() * 2);
    const auto put = [&](char32_t u) {
        char hi = char(u >> 8), lo = char(u & 0xFF);
        out += big_endian ? hi : lo;
        out += big_endian ? lo : hi;
    };
    bool bad = false;
    for (size_t at = 0; at < utf8.size();) {
        char32_t c = next_utf8(utf8, &at, &bad);
        if (c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return out;
}

} // namespace platform::text_encoding
