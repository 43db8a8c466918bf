#pragma once
// Reading the files a program is given: a FIFO, a device or a folder is refused before it
// can block or stream forever, and no file longer than its kind allows is read.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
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
// Windows a std::string would be taken in the ANSI code page instead.
inline std::filesystem::path utf8_path(const std::string& text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// A path as UTF-8 text, for messages and settings. path::string() would give the ANSI
// code page on Windows, and throw for a name that code page cannot hold.
inline std::string path_text(const std::filesystem::path& path)
{
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The largest file this machine can hold in memory: its physical memory.
uint64_t file_limit_of_memory();

} // namespace platform
