#include "platform/profile.h"

#include "platform/file.h"

#include "platform/process.h"
#include "file_system.h"
#include "profile_store.h"
#include "platform/text_encoding.h"

#include <cstdio>
#include <optional>
#include <system_error>
#include <vector>

namespace platform {

namespace {

// A '\n' is not blank here; strip_eol takes it off before a line is parsed.
bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Only ASCII letters are folded, so other bytes, such as those of UTF-8 letters, must match
// exactly.
bool same_name(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x += 32;
        if (y >= 'A' && y <= 'Z')
            y += 32;
        if (x != y)
            return false;
    }
    return true;
}

// One line of the file, as the private-profile calls see it.
struct Line {
    // Other stands for empty lines, comments and lines that are neither a section nor a key;
    // writing copies them through unchanged.
    enum Kind { Other, Section, Key } kind = Other;
    std::string_view name;  // section or key name, trimmed
    std::string_view value; // key value, trimmed
};

// "[ Main ] x" gives the section "Main", and "a = b = c" gives the key "a" with the value "b = c",
// since the first '=' splits. The names and values point into the given text.
Line parse_line(std::string_view text)
{
    Line line;
    std::string_view t = trim(text);
    if (t.empty() || t.front() == ';')
        return line;
    if (t.front() == '[') {
        size_t close = t.find(']');
        // A '[' without its ']' makes the line Other, even if it contains an '='.
        if (close == std::string_view::npos)
            return line;
        line.kind = Line::Section;
        line.name = trim(t.substr(1, close - 1));
        return line;
    }
    size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return line;
    line.kind = Line::Key;
    line.name = trim(t.substr(0, eq));
    line.value = trim(t.substr(eq + 1));
    return line;
}

// Lines split at '\n', each keeping its terminator.
std::vector<std::string_view> split_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        // "a\nb" gives "a\n" and "b"; a final '\n' adds no empty line after it. Joined together,
        // the pieces are the text again, which write_string builds on.
        size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

std::string_view strip_eol(std::string_view line)
{
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

// How a file's bytes are text: its byte-order mark, and whether lines are UTF-16.
struct Encoding {
    enum Kind { Plain, Utf16Le, Utf16Be } kind = Plain;
    std::string_view mark;  // kept as it was
    bool ansi = false;      // a plain file that is not UTF-8: the ANSI code page
};

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

// The file as text (UTF-8 for a UTF-16 file; its own bytes otherwise), without its mark.
std::string decode_file(std::string bytes, Encoding* encoding)
{
    using namespace text_encoding;
    std::string_view b = bytes;
    Encoding e;
    std::string text;
    if (b.starts_with(kUtf8Mark)) {
        e.mark = kUtf8Mark;
        text = bytes.substr(kUtf8Mark.size());
    } else if (b.starts_with(kUtf16LeMark) || b.starts_with(kUtf16BeMark)) {
        bool big = b.starts_with(kUtf16BeMark);
        e.kind = big ? Encoding::Utf16Be : Encoding::Utf16Le;
        e.mark = big ? kUtf16BeMark : kUtf16LeMark;
        text = utf16_to_utf8(b.substr(2), big);
    } else {
        text = std::move(bytes);
    }
    e.ansi = e.kind == Encoding::Plain && !valid_utf8(text);
    if (encoding)
        *encoding = e;
    return text;
}

std::string encode_file(const std::string& text, const Encoding& e)
{
    std::string out(e.mark);
    if (e.kind == Encoding::Plain)
        out += text;
    else
        out += text_encoding::utf8_to_utf16(text, e.kind == Encoding::Utf16Be);
    return out;
}

// A name or value as the file's lines hold it.
std::string encode_value(const std::string& utf8, const Encoding& e)
{
    std::string ansi;
    if (e.ansi && text_encoding::utf8_to_ansi(utf8, &ansi))
        return ansi;
    return utf8;
}

// The value of the first key of that name in the first section of that name.
std::optional<std::string_view> find_value(std::string_view text, const std::string& section,
                                           const std::string& key)
{
    bool inside = false;
    bool seen = false;
    for (std::string_view raw : split_lines(text)) {
        Line line = parse_line(strip_eol(raw));
        if (line.kind == Line::Section) {
            // Only the first section of a name counts, as with the Windows calls.
            if (inside)
                return std::nullopt;
            inside = !seen && same_name(line.name, section);
            seen = seen || inside;
        } else if (inside && line.kind == Line::Key && same_name(line.name, key)) {
            return line.value;
        }
    }
    return std::nullopt;
}

void set_error(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

bool has_line_break(const std::string& s)
{
    return s.find_first_of("\r\n") != std::string::npos;
}

} // namespace

namespace {
bool g_noStoredSettings = false;
}

void Profile::read_no_stored_settings() { g_noStoredSettings = true; }

Profile Profile::registry(std::string key)
{
    Profile p(std::filesystem::path("HKEY_CURRENT_USER") / key);
    p.m_registryKey = std::move(key);
    return p;
}

// The stored value of a key, from the file or the registry.
std::optional<std::string> Profile::stored(const std::string& section, const std::string& key) const
{
    if (g_noStoredSettings)
        return std::nullopt;
    if (in_registry())
        return registry_read(m_registryKey, section, key);
    std::optional<std::string_view> v = find_value(text(), section, key);
    return v ? std::optional<std::string>(text_encoding::utf8_or_ansi(*v)) : std::nullopt;
}

const std::string& Profile::text() const
{
    if (m_loaded)
        return m_text;
    m_loaded = true;
    if (in_registry())
        return m_text;
    std::string bytes;
    std::filesystem::path from;
    if (read_current(&bytes, &m_readError, &from) == ReadResult::Failed)
        std::fprintf(stderr, "%s: cannot read %s: %s; using the defaults\n", program_name().c_str(),
                     path_text(from).c_str(), m_readError.c_str());
    m_text = decode_file(std::move(bytes), nullptr);
    return m_text;
}

ReadResult Profile::read_current(std::string* text, std::string* why, std::filesystem::path* read_from) const
{
    *read_from = m_file;
    ReadResult result = read_file(m_file, kSettingsFileLimit, text, why);
    // Only a missing file leads to the older one. A file that exists but cannot be read stays an
    // error, so old settings do not quietly take its place.
    if (result != ReadResult::Missing || m_older.empty())
        return result;
    *read_from = m_older;
    return read_file(m_older, kSettingsFileLimit, text, why);
}

const std::string& Profile::read_error() const
{
    // Called for its effect: it does the read that sets the error.
    text();
    return m_readError;
}

const SettingValue* Profile::override_of(const std::string& section, const std::string& key) const
{
    // Searched from the back, so of several overrides for one key the last in the list wins.
    for (auto it = m_overrides.rbegin(); it != m_overrides.rend(); ++it)
        if (same_name(it->section, section) && same_name(it->key, key))
            return &*it;
    return nullptr;
}

int Profile::get_int(const std::string& section, const std::string& key, int fallback) const
{
    const SettingValue* given = override_of(section, key);
    // An override hides the stored value even when it is empty; the result is then the fallback.
    std::optional<std::string> value = given ? given->value : stored(section, key);
    if (!value || value->empty())
        return fallback;
    // As GetPrivateProfileInt: an optional sign, then decimal digits up to the first
    // other character, accumulated in 32 bits that wrap.
    std::string_view v = *value;
    size_t i = 0;
    bool negative = false;
    if (v[0] == '+' || v[0] == '-')
        negative = v[i++] == '-';
    uint32_t n = 0;
    // "12px" gives 12, and "abc" gives 0 rather than the fallback. 4294967297 wraps to 1.
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
        n = n * 10u + uint32_t(v[i] - '0');
    // Negated while unsigned, where wrapping is well defined: 5 becomes 4294967291, which converts
    // to -5.
    if (negative)
        n = 0u - n;
    return static_cast<int>(n);
}

int Profile::get_int(const std::string& section, const std::string& key, int fallback, int lowest,
                     int highest) const
{
    int value = get_int(section, key, fallback);
    return value >= lowest && value <= highest ? value : fallback;
}

std::string Profile::get_string(const std::string& section, const std::string& key,
                                const std::string& fallback) const
{
    // given on the command line: taken as it stands, quotes and all
    if (const SettingValue* given = override_of(section, key))
        return given->value;
    std::optional<std::string> value = stored(section, key);
    if (!value)
        return fallback;
    if (in_registry())
        return *value; // a string value has no quotes to strip
    std::string_view v = *value;
    // One matching outer pair is removed. The size check keeps a lone quote from counting as both
    // the opening and the closing one.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

ProfileWrites& ProfileWrites::set_string(std::string section, std::string key, std::string value)
{
    m_entries.push_back({std::move(section), std::move(key), std::move(value), false, 0});
    return *this;
}

ProfileWrites& ProfileWrites::set_int(std::string section, std::string key, int value)
{
    m_entries.push_back({std::move(section), std::move(key), std::to_string(value), true, value});
    return *this;
}

namespace {

// Why a name or value would not read back as written; empty when it would.
std::string unwritable(const ProfileWrites::Entry& e)
{
    // A line break would cut the file into other lines than the ones written; names
    // that the reader would see differently are refused as well.
    if (has_line_break(e.section) || has_line_break(e.key) || has_line_break(e.value))
        return "line break in [" + e.section + "] " + e.key;
    std::string_view tsec = trim(e.section), tkey = trim(e.key);
    if (tsec.empty() || tsec.size() != e.section.size() || e.section.find(']') != std::string::npos ||
        tkey.empty() || tkey.size() != e.key.size() || e.key.find('=') != std::string::npos ||
        e.key.front() == '[' || e.key.front() == ';')
        return "unusable name [" + e.section + "] " + e.key;
    return {};
}

// The file's text with one key set, as WritePrivateProfileString sets it: in the first
// section of that name, the first key of that name, or a new key after the section's
// last entry (before the blank lines and comments that lead into the next section), or
// a new section at the end.
std::string with_key(std::string_view text, const std::string& section, const std::string& key,
                     const std::string& value, const std::string& eol)
{
    std::vector<std::string_view> lines = split_lines(text);
    std::string entry = key + "=" + value + eol;
    long section_line = -1, key_line = -1, insert_after = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        Line line = parse_line(strip_eol(lines[i]));
        if (line.kind == Line::Section) {
            if (section_line >= 0)
                break;
            if (same_name(line.name, section))
                section_line = insert_after = long(i);
        } else if (section_line >= 0 && line.kind == Line::Key) {
            insert_after = long(i);
            if (same_name(line.name, key)) {
                key_line = long(i);
                break;
            }
        }
    }

    std::string out;
    out.reserve(text.size() + entry.size() + section.size() + 8);
    auto add_line = [&](std::string_view l) {
        out += l;
        if (l.empty() || l.back() != '\n')
            out += eol; // the last line had no terminator
    };
    if (section_line < 0) {
        for (auto l : lines)
            add_line(l);
        if (!out.empty() && trim(strip_eol(lines.back())) != "")
            out += eol;
        out += "[" + section + "]" + eol + entry;
    } else {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (long(i) == key_line) {
                // Keep the key's spelling as the file has it.
                Line line = parse_line(strip_eol(lines[i]));
                out += std::string(line.name) + "=" + value + eol;
                continue;
            }
            add_line(lines[i]);
            if (key_line < 0 && long(i) == insert_after)
                out += entry;
        }
    }
    return out;
}

// Every line ending in CR LF.
std::string with_crlf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::string_view line : split_lines(text)) {
        std::string_view bare = strip_eol(line);
        out += bare;
        if (bare.size() != line.size())
            out += "\r\n";
    }
    return out;
}

// Moves an unreadable file out of the way of the new one: to NAME.unreadable, or
// NAME.unreadable.2 and on when that is taken. The path it went to, or empty.
std::filesystem::path move_aside(const std::filesystem::path& file, std::string* why)
{
    for (int n = 1; n < 100; ++n) {
        std::filesystem::path to = file;
        to += n == 1 ? ".unreadable" : ".unreadable." + std::to_string(n);
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(to, ec)))
            continue; // taken
        std::filesystem::rename(file, to, ec);
        if (!ec)
            return to;
        *why = ec.message();
        return {};
    }
    *why = "too many files moved aside already";
    return {};
}

} // namespace

bool Profile::write(const ProfileWrites& writes, std::string* error)
{
    for (const ProfileWrites::Entry& e : writes.entries()) {
        std::string why = unwritable(e);
        if (!why.empty()) {
            set_error(error, "cannot write " + path_text(m_file) + ": " + why);
            return false;
        }
    }
    if (in_registry()) {
        std::vector<RegistryValue> values;
        for (const ProfileWrites::Entry& e : writes.entries())
            values.push_back({e.section, e.key, e.value, e.is_number, e.number});
        return registry_write(m_registryKey, values, error);
    }

    std::string bytes, why;
    std::filesystem::path from;
    if (read_current(&bytes, &why, &from) == ReadResult::Failed) {
        // Never lost, never in the way: an unreadable file goes aside and a new one is made.
        // (An unreadable older file stays where it is; it is only read while this one is missing.)
        if (from == m_file) {
            std::string move_why;
            std::filesystem::path aside = move_aside(m_file, &move_why);
            if (aside.empty()) {
                set_error(error, "cannot read " + path_text(from) + " (" + why + "), nor move it aside: " + move_why);
                return false;
            }
            std::fprintf(stderr, "%s: cannot read %s (%s); moved it to %s and wrote the new settings\n",
                         program_name().c_str(), path_text(m_file).c_str(), why.c_str(), path_text(aside).c_str());
        }
        bytes.clear();
    }
    Encoding encoding;
    std::string text = decode_file(std::move(bytes), &encoding);
    const bool crlf = settings_lines_end_in_crlf();
    std::vector<std::string_view> lines = split_lines(text);
    std::string eol = crlf || (!lines.empty() && strip_eol(lines[0]).size() + 2 == lines[0].size()) ? "\r\n" : "\n";
    for (const ProfileWrites::Entry& e : writes.entries())
        text = with_key(text, encode_value(e.section, encoding), encode_value(e.key, encoding),
                        encode_value(e.value, encoding), eol);
    if (crlf)
        text = with_crlf(text);
    // The settings folder is made with the first save.
    std::filesystem::path folder = file_system::link_target(m_file).parent_path();
    std::error_code ec;
    if (!folder.empty())
        std::filesystem::create_directories(folder, ec);
    if (ec) {
        set_error(error, "cannot write " + path_text(m_file) + ": cannot create " + path_text(folder) + ": " +
                             ec.message());
        return false;
    }
    if (!write_file_atomically(m_file, encode_file(text, encoding), error))
        return false;
    m_loaded = true;
    m_text = std::move(text);
    m_readError.clear();
    return true;
}

bool Profile::write_string(const std::string& section, const std::string& key, const std::string& value,
                           std::string* error)
{
    return write(ProfileWrites().set_string(section, key, value), error);
}

bool Profile::write_int(const std::string& section, const std::string& key, int value, std::string* error)
{
    return write(ProfileWrites().set_int(section, key, value), error);
}

} // namespace platform
