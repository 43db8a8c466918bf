/*
 * Converts text between UTF-8 in memory and the stored forms, Windows-1252 and UTF-16. Both
 * readers turn stored units into code points and let Append encode them; the writer takes code
 * points from Next and looks up their byte, with kHigh serving both directions. Reading has no
 * failure result, while writing stops at the first bad sequence or character and leaves *out
 * alone.
 */
#include "scene/Windows1252.h"

#include <cstdio>

namespace kvsave {

namespace {

// 0x80 to 0x9F; the rest of the code page is the same number in Unicode.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void Append(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The character at s[*i], advancing *i; false on a byte sequence that is not UTF-8
// (overlong forms and surrogates included).
bool Next(std::string_view s, size_t* i, char32_t* c)
{
    auto b = static_cast<unsigned char>(s[*i]);
    // Bytes 0xC0 and 0xC1 could only begin overlong forms and 0xF5 upwards lies beyond U+10FFFF,
    // so they are refused like a stray continuation byte.
    int more = b < 0x80 ? 0 : b >= 0xC2 && b < 0xE0 ? 1 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xF0 && b < 0xF5 ? 3 : -1;
    // The sequence needs more + 1 bytes, so 0xE2 with one byte after it fails: 2 <= 2.
    if (more < 0 || s.size() - *i <= size_t(more))
        return false;
    // The mask keeps the lead byte's payload: 0xC3 0xA9 gives 0xC3 & 0x1F = 3, then 3 << 6 | 0x29
    // = 0xE9.
    char32_t v = more == 0 ? b : b & (0x3F >> more);
    for (int k = 1; k <= more; ++k) {
        auto t = static_cast<unsigned char>(s[*i + size_t(k)]);
        if ((t & 0xC0) != 0x80)
            return false;
        v = v << 6 | (t & 0x3F);
    }
    if ((more == 2 && (v < 0x800 || (v >= 0xD800 && v < 0xE000))) || (more == 3 && (v < 0x10000 || v > 0x10FFFF)))
        return false;
    *i += size_t(more) + 1;
    *c = v;
    return true;
}

} // namespace

std::string Windows1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        // char may be signed, and a negative value would miss the range test.
        auto u = static_cast<unsigned char>(b);
        Append(out, u >= 0x80 && u < 0xA0 ? kHigh[u - 0x80] : u);
    }
    return out;
}

bool Utf8ToWindows1252(std::string_view utf8, std::string* out, std::string* error)
{
    std::string text;
    text.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        size_t start = i;
        char32_t c = 0;
        if (!Next(utf8, &i, &c)) {
            char why[40];
            std::snprintf(why, sizeof why, "not UTF-8 text (byte 0x%02X)", unsigned(uint8_t(utf8[start])));
            *error = why;
            return false;
        }
        // U+0080 to U+009F goes through the table too: U+0081 is found at index 1 and gives 0x81,
        // while U+0080 is absent and refused.
        int byte = c < 0x80 || (c >= 0xA0 && c < 0x100) ? int(c) : -1;
        for (int k = 0; k < 32 && byte < 0; ++k)
            if (kHigh[k] == c)
                byte = 0x80 + k;
        if (byte < 0) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
            std::string why = "\"";
            why.append(utf8.substr(start, i - start));
            why.append("\" (").append(code).append(") is not a Windows-1252 character");
            *error = std::move(why);
            return false;
        }
        text += char(byte);
    }
    *out = std::move(text);
    return true;
}

std::string Utf16ToUtf8(const uint8_t* units, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        char32_t c = units[2 * i] | units[2 * i + 1] << 8;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count) {
            char32_t low = units[2 * i + 2] | units[2 * i + 3] << 8;
            if (low >= 0xDC00 && low < 0xE000) {
                // For example 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // Whatever is still a surrogate here had no partner.
        Append(out, c >= 0xD800 && c < 0xE000 ? 0xFFFD : c);
    }
    return out;
}

} // namespace kvsave
