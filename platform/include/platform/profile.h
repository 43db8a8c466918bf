#pragma once

#include "platform/file.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A value that stands for one key of a settings file during one run.
struct SettingValue {
    std::string section;
    std::string key;
    std::string value;
};

// ${XDG_CONFIG_HOME:-$HOME/.config}/<relative>, e.g. config_path("tizmo_32/tizmoscr.ini").
std::filesystem::path config_path(const std::filesystem::path& relative);

class Profile;
// The settings file of that name: config_path(relative) on Linux; on Windows
// %APPDATA%\<relative>, read from the Windows folder when an older copy of the saver left
// its file there and the new place has none.
Profile settings_profile(const std::filesystem::path& relative);
// Settings kept in the registry on Windows (Profile::registry(key)) and in the file
// config_path(relative) elsewhere.
Profile registry_or_file_profile(const std::string& key, const std::filesystem::path& relative);

// The keys of one save, in the order given: Profile::write puts them all in one write.
class ProfileWrites {
public:
    struct Entry {
        std::string section;
        std::string key;
        std::string value;     // the decimal text of `number` for a number
        bool is_number = false;
        int number = 0;
    };
    ProfileWrites& set_string(std::string section, std::string key, std::string value);
    ProfileWrites& set_int(std::string section, std::string key, int value);
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

// An INI file read and written the way the Windows private-profile calls do it:
// [Section] headers and key=value lines, section and key names compared without case.
// The file is read once, on the first read, and every read after answers from that;
// a write reads it afresh, so it keeps what others wrote meanwhile.
//
// Encodings: a file that starts with a UTF-16 byte-order mark (either order) is UTF-16;
// one with the UTF-8 mark is UTF-8; else each value is taken as UTF-8 when it is valid
// UTF-8 and in the ANSI code page otherwise (Windows-1252 on Linux, for files copied from
// Windows). Values are read as UTF-8 in every case. A write keeps the file's encoding and
// mark: a file in the ANSI code page gets its new values in that code page where it holds
// them (in UTF-8 where it does not), a new file is UTF-8. Lines end in CR LF on Windows;
// elsewhere new lines end as the file's first line does (LF in a new file).
//
// Every write of the keys of one save (write(ProfileWrites)) replaces the whole file once,
// through an AtomicFileWriter: a kill at any moment leaves all old or all new values; other
// sections, keys and comments are kept as they were. The file (and its folder) is created
// on first use. A file that is a symbolic link is written through it: its final target is
// replaced, in the target's folder, and the link stays.
//
// A file that exists but cannot be read (a FIFO, a device, a folder, one larger than a
// settings file can be) reads as empty, so the defaults apply, and says so once on
// stderr. A write then moves it aside (NAME.unreadable, the link itself for a link),
// says so on stderr, and writes a new file in its place.
class Profile {
public:
    // older: a file read in place of `file` while that does not exist (settings an older
    // copy of the program kept elsewhere); the first write moves them to `file`.
    explicit Profile(std::filesystem::path file, std::filesystem::path older = {})
        : m_file(std::move(file)), m_older(std::move(older))
    {
    }

    // Settings in the registry, as an application with a registry key keeps its profile:
    // HKEY_CURRENT_USER\<key>\<section>, integers as DWORD values, text as strings (a
    // string that holds a number reads as one, as in a file). Windows only: elsewhere
    // every read finds nothing and every write fails.
    static Profile registry(std::string key);
    bool in_registry() const { return !m_registryKey.empty(); }

    const std::filesystem::path& file() const { return m_file; }

    // From now on no Profile of this process reads its file or key: every read answers
    // the overrides or the fallback. A saver under XScreenSaver takes its settings from
    // the command line and its built-in defaults only, so the panel shows what runs.
    // Writes are unchanged.
    static void read_no_stored_settings();

    // Values the reads return in place of the file's (a run's command-line options, a
    // later one for the same key winning). Writes go to the file and never see them.
    void set_overrides(std::vector<SettingValue> values) { m_overrides = std::move(values); }

    // The leading decimal integer of the value (an optional sign, then digits; " 12abc" is
    // 12, "abc" is 0); `fallback` when the file, section or key is missing, or the value
    // is empty (as GetPrivateProfileInt). Values outside int wrap to 32 bits, as that
    // call's do, so a file written on Windows reads the same. Only the first section of a name is searched, and its first key of that name.
    int get_int(const std::string& section, const std::string& key, int fallback) const;
    // The same, and `fallback` too when the value lies outside lowest..highest: a stored
    // value that the program cannot use reads as its default.
    int get_int(const std::string& section, const std::string& key, int fallback, int lowest, int highest) const;

    // The value with surrounding blanks and one pair of enclosing quotes removed;
    // `fallback` when missing.
    std::string get_string(const std::string& section, const std::string& key,
                           const std::string& fallback) const;

    // Why the file could not be read, empty when it could or does not exist.
    const std::string& read_error() const;

    // Writes all the keys in one go. Returns false and says why (for example an unwritable
    // folder) in *error, and then nothing is written. Names or values with line breaks,
    // section names with ']' and key names with '=' (or that start with '[' or ';') are
    // refused: they would not read back as written.
    bool write(const ProfileWrites& writes, std::string* error = nullptr);
    // One key: write() of that alone.
    bool write_string(const std::string& section, const std::string& key, const std::string& value,
                      std::string* error = nullptr);
    bool write_int(const std::string& section, const std::string& key, int value,
                   std::string* error = nullptr);

private:
    const std::string& text() const;
    std::optional<std::string> stored(const std::string& section, const std::string& key) const;
    // The file as it is now: `file`, or `older` while `file` does not exist.
    ReadResult read_current(std::string* text, std::string* why, std::filesystem::path* read_from) const;
    const SettingValue* override_of(const std::string& section, const std::string& key) const;

    std::filesystem::path m_file;
    std::filesystem::path m_older;
    std::string m_registryKey;
    mutable bool m_loaded = false;
    mutable std::string m_text; // without the byte-order mark, UTF-8 for a UTF-16 file
    mutable std::string m_readError;
    std::vector<SettingValue> m_overrides;
};

} // namespace platform
