#pragma once
// Files a user keeps (renders, animations, finished savers, extracted frames) are replaced
// whole or not at all: the bytes go to a temporary file in the same folder, reach the disk,
// and a rename puts them in place. A failure at any step removes the temporary file and
// leaves the old file as it was.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

namespace platform {

// Where a write to `path` lands: the file itself, or the final target of the links it is,
// so that a link stays a link.
std::filesystem::path link_target(const std::filesystem::path& path);

// One file being written. open() makes the temporary file; stream() is where its bytes go;
// finish() puts them on disk and closes it; commit() (after finish(), or doing it) renames
// it over the file. Destroyed before a successful commit, it removes the temporary file.
// Every message is "cannot write PATH: why", PATH as given.
class WholeFile {
public:
    explicit WholeFile(std::filesystem::path path, bool executable = false);
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    bool open(std::string* error);
    std::FILE* stream() const { return m_stream; }
    bool finish(std::string* error);
    bool commit(std::string* error);
    // The message for a failure the writer found itself ("cannot write PATH: why").
    std::string failure(const std::string& why) const;

private:
    // Says why in *error, closes and removes the temporary file; false.
    bool fail(const std::string& why, std::string* error);

    std::filesystem::path m_path, m_target, m_temp;
    bool m_executable;
    std::FILE* m_stream = nullptr;
    bool m_finished = false, m_committed = false;
};

// The whole of `bytes` as `path`.
bool write_whole_file(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string* error,
                      bool executable = false);
// What `write` puts in the stream as `path`; `write` returns false with its reason in *why.
bool write_whole_file(const std::filesystem::path& path, const std::function<bool(std::FILE*, std::string* why)>& write,
                      std::string* error, bool executable = false);

} // namespace platform
