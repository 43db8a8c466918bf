#include "platform/profile.h"

#include "platform/file.h"

#include "platform/process.h"
#include "profile_store.h"

#include <cstdio>
#include <optional>
#include <vector>

namespace platform {

namespace {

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
    enum Kind { Other, Section, Key } kind = Other;
    std::string_view name;  // section or key name, trimmed
    std::string_view value; // key value, trimmed
};

Line parse_line(std::string_view text)
{
    Line line;
    std::string_view t = trim(text);
    if (t.empty() || t.front() == ';')
        return line;
    if (t.front() == '[') {
        size_t close = t.find(']');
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

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool starts_with_mark(std::string_view text)
{
    return text.substr(0, kByteOrderMark.size()) == kByteOrderMark;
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
    return v ? std::optional<std::string>(std::string(*v)) : std::nullopt;
}

const std::string& Profile::text() const
{
    if (m_loaded)
        return m_text;
    m_loaded = true;
    if (in_registry())
        return m_text;
    std::string text;
    std::filesystem::path from;
    if (read_current(&text, &m_readError, &from) == ReadResult::Failed)
        std::fprintf(stderr, "%s: cannot read %s: %s; using the defaults\n", program_name().c_str(),
                     path_text(from).c_str(), m_readError.c_str());
    m_text = starts_with_mark(text) ? text.substr(kByteOrderMark.size()) : std::move(text);
    return m_text;
}

ReadResult Profile::read_current(std::string* text, std::string* why, std::filesystem::path* read_from) const
{
    *read_from = m_file;
    ReadResult result = read_file(m_file, kSettingsFileLimit, text, why);
    if (result != ReadResult::Missing || m_older.empty())
        return result;
    *read_from = m_older;
    return read_file(m_older, kSettingsFileLimit, text, why);
}

const std::string& Profile::read_error() const
{
    text();
    return m_readError;
}

const SettingValue* Profile::override_of(const std::string& section, const std::string& key) const
{
    for (auto it = m_overrides.rbegin(); it != m_overrides.rend(); ++it)
        if (same_name(it->section, section) && same_name(it->key, key))
            return &*it;
    return nullptr;
}

int Profile::get_int(const std::string& section, const std::string& key, int fallback) const
{
    const SettingValue* given = override_of(section, key);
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
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
        n = n * 10u + uint32_t(v[i] - '0');
    if (negative)
        n = 0u - n;
    return static_cast<int>(n);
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
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

bool Profile::write_string(const std::string& section, const std::string& key, const std::string& value,
                           std::string* error)
{
    if (in_registry())
        return registry_write(m_registryKey, section, key, &value, nullptr, error);
    // A line break would cut the file into other lines than the ones written; names
    // that the reader would see differently are refused as well.
    std::string_view tsec = trim(section), tkey = trim(key);
    if (has_line_break(section) || has_line_break(key) || has_line_break(value)) {
        set_error(error, "cannot write " + path_text(m_file) + ": line break in [" + section + "] " + key);
        return false;
    }
    if (tsec.empty() || tsec.size() != section.size() || section.find(']') != std::string::npos ||
        tkey.empty() || tkey.size() != key.size() || key.find('=') != std::string::npos ||
        key.front() == '[' || key.front() == ';') {
        set_error(error, "cannot write " + path_text(m_file) + ": unusable name [" + section + "] " + key);
        return false;
    }

    std::string file_text, why;
    std::filesystem::path from;
    if (read_current(&file_text, &why, &from) == ReadResult::Failed) {
        // Writing now would lose what the file holds.
        set_error(error, "cannot read " + path_text(from) + ": " + why);
        return false;
    }
    const std::string_view mark = starts_with_mark(file_text) ? kByteOrderMark : std::string_view();
    std::string_view text = std::string_view(file_text).substr(mark.size());
    std::vector<std::string_view> lines = split_lines(text);
    std::string eol = !lines.empty() && strip_eol(lines[0]).size() + 2 == lines[0].size() ? "\r\n" : "\n";
    std::string entry = key + "=" + value + eol;

    // Find the first section of that name, and in it the key or the place after its
    // last entry (before the blank lines and comments that lead into the next section).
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

    std::string out(mark);
    out.reserve(file_text.size() + entry.size() + section.size() + 8);
    auto add_line = [&](std::string_view l) {
        out += l;
        if (l.empty() || l.back() != '\n')
            out += eol; // the last line had no terminator
    };
    if (section_line < 0) {
        for (auto l : lines)
            add_line(l);
        if (out.size() > mark.size() && trim(strip_eol(lines.back())) != "")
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
    if (!replace_file(m_file, out, error))
        return false;
    m_loaded = true;
    m_text = out.substr(mark.size());
    m_readError.clear();
    return true;
}

bool Profile::write_int(const std::string& section, const std::string& key, int value, std::string* error)
{
    if (in_registry())
        return registry_write(m_registryKey, section, key, nullptr, &value, error);
    return write_string(section, key, std::to_string(value), error);
}

} // namespace platform
