#pragma once
// Reading the files a program is given: a FIFO, a device or a folder is refused before it
// can block or stream forever, and no file longer than its kind allows is read. Writing
// the files a user keeps: each is replaced whole or not at all (AtomicFileWriter).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The most a file of one kind may hold; `kind` names it in the message past the limit.
struct FileLimit {
    uint64_t bytes;
    const char* kind;
};

// Text files that people write: no real one comes near this.
inline constexpr FileLimit kSettingsFileLimit{4u << 20, "a settings file"};
inline constexpr FileLimit kDescriptionFileLimit{4u << 20, "a description"};
// Binary files whose formats count in 32 bits: scenes and finished savers, animations,
// pictures. The machine's memory may set a lower limit (file_limit_of_memory).
inline constexpr FileLimit kSceneFileLimit{UINT32_MAX, "a scene"};
inline constexpr FileLimit kAnimationFileLimit{UINT32_MAX, "an animation"};
inline constexpr FileLimit kPictureFileLimit{UINT32_MAX, "a picture"};

enum class ReadResult { Ok, Missing, Failed };

// Reads `path` from `offset` to its end into *bytes. Refused, with the reason in *error
// (without the path: callers name the file their own way):
// - what is not a regular file, found by opening without blocking;
// - a file with more than `limit.bytes` from `offset` on, or more than the machine's
//   memory holds, before anything is allocated;
// - a file that memory cannot take after all (std::bad_alloc is caught).
// Missing (with its reason in *error too) means the file does not exist (a dangling link counts as missing, as does a
// path through something that is not a folder).
ReadResult read_file(const std::filesystem::path& path, FileLimit limit, std::vector<uint8_t>* bytes,
                     std::string* error, uint64_t offset = 0);
ReadResult read_file(const std::filesystem::path& path, FileLimit limit, std::string* text, std::string* error,
                     uint64_t offset = 0);
// The same into memory of the caller's: `allocate` is given the length once it is known
// and returns where the bytes go (it may throw std::bad_alloc).
ReadResult read_file(const std::filesystem::path& path, FileLimit limit,
                     const std::function<uint8_t*(size_t)>& allocate, std::string* error, uint64_t offset = 0);

// A path given as UTF-8 text (settings, dialogs, command lines), as the system's path: on
// Windows a std::string would be taken in the ANSI code page instead. Never throws: where
// the system's path is UTF-16 (Windows), text that is not valid UTF-8 is taken in the ANSI
// code page; on Linux a path is its bytes, whatever they are.
std::filesystem::path utf8_path(const std::string& text);

// A path as UTF-8 text, for messages and settings. path::string() would give the ANSI
// code page on Windows, and throw for a name that code page cannot hold. Never throws.
std::string path_text(const std::filesystem::path& path);

// The largest file this machine can hold in memory: its physical memory.
uint64_t file_limit_of_memory();

// A file replaced as a whole (settings, renders, finished savers, extracted frames): what
// is written goes to a temporary file in the same folder, which commit() flushes to disk
// and renames over the file, so a crash or a kill at any moment leaves the old file or the
// new one, never a part of either. A file that is a symbolic link is replaced where the
// link ends, and the link stays; the new file keeps the old one's mode. A device or a FIFO
// (/dev/null) is written in place: there is nothing to keep. Temporary files that killed
// writers left beside the file are removed when the next one opens; those of writers still
// at work are not. Two writers at once each leave a whole file; the last to commit wins.
// The folder must exist. Messages read "cannot write FILE: WHY", naming the file once.
class AtomicFileWriter {
public:
    // `executable`: the new file may be run (a finished saver), whatever the old one was.
    explicit AtomicFileWriter(std::filesystem::path file, bool executable = false);
    ~AtomicFileWriter(); // a writer not committed removes its temporary file
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Makes the temporary file.
    bool open(std::string* error);
    bool write(const void* data, size_t size, std::string* error);
    // Puts the bytes on disk and closes the temporary file, for a caller that writes many
    // files and commits them together. From here on the file is no longer held: another
    // writer of the same file may clear it away, and commit() then fails.
    bool finish(std::string* error);
    // Finishes, renames over the file and flushes the folder; false leaves the old file.
    bool commit(std::string* error);
    // Removes the temporary file; the old file stays as it was.
    void abandon();

    const std::filesystem::path& file() const { return m_file; }
    // "cannot write FILE: WHY", for a failure the caller found while writing.
    std::string failure(const std::string& why) const;

private:
    // failure(why) in *error; false.
    bool fail(std::string* error, const std::string& why) const;

    std::filesystem::path m_file;   // as given, for messages
    std::filesystem::path m_target; // where the rename lands
    std::filesystem::path m_temp;   // empty when written in place
    bool m_executable;
    bool m_finished = false;        // on disk and closed, not yet renamed
    intptr_t m_handle = -1;         // a descriptor, or a HANDLE on Windows
};

// `bytes` as the whole new contents of `file`, through an AtomicFileWriter.
bool write_file_atomically(const std::filesystem::path& file, std::string_view bytes, std::string* error,
                           bool executable = false);
bool write_file_atomically(const std::filesystem::path& file, std::span<const uint8_t> bytes, std::string* error,
                           bool executable = false);

// True when `name` is a temporary file that an AtomicFileWriter makes for the file named
// `of`: "." + of + "." and six letters or digits.
bool is_atomic_temporary_name(std::string_view name, std::string_view of);

} // namespace platform
