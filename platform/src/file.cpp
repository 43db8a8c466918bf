// Reading a file whole, the same on every system: the limits of its kind and of memory
// are checked before anything is allocated (file_system.h opens and reads).
#include "platform/file.h"

#include "file_system.h"
#include "platform/text_encoding.h"

#include <new>
#include <type_traits>

namespace platform {

ReadResult read_file(const std::filesystem::path& path, FileLimit limit,
                     const std::function<uint8_t*(size_t)>& allocate, std::string* error, uint64_t offset)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return ReadResult::Failed;
    };
    std::unique_ptr<file_system::RegularFile> file;
    std::string why;
    ReadResult opened = file_system::open_regular_file(path, &file, &why);
    if (opened != ReadResult::Ok) {
        if (error)
            *error = why;
        return opened;
    }

    uint64_t size = file->size();
    if (offset > size)
        return fail("the offset " + std::to_string(offset) + " lies beyond the end of the file (" +
                    std::to_string(size) + " bytes)");
    uint64_t length = size - offset;
    if (length > limit.bytes)
        return fail(std::to_string(length) + " bytes is too large for " + std::string(limit.kind) + " (at most " +
                    std::to_string(limit.bytes) + ")");
    uint64_t memory = file_limit_of_memory();
    if (length > memory || length > SIZE_MAX)
        return fail(std::to_string(length) + " bytes is more than this machine's memory (" + std::to_string(memory) +
                    " bytes)");
    uint8_t* to = nullptr;
    try {
        to = allocate(size_t(length));
    } catch (const std::bad_alloc&) {
        return fail("not enough memory to read " + std::to_string(length) + " bytes");
    }
    size_t done = 0;
    while (done < length) {
        int64_t n = file->read_at(offset + done, to + done, size_t(length) - done, &why);
        if (n < 0)
            return fail(why);
        if (n == 0) // cut while we read it
            return fail("the file became shorter while it was read");
        done += size_t(n);
    }
    return ReadResult::Ok;
}

namespace {

template <class Buffer>
ReadResult read_into(const std::filesystem::path& path, FileLimit limit, Buffer* out, std::string* error,
                     uint64_t offset)
{
    // Cleared before and after a failure, so the caller never sees old or half-read contents. A
    // bad_alloc from resize is caught in read_file and becomes an ordinary failure.
    out->clear();
    ReadResult result = read_file(
        path, limit,
        [&](size_t n) {
            out->resize(n);
            return reinterpret_cast<uint8_t*>(out->data());
        },
        error, offset);
    if (result != ReadResult::Ok)
        out->clear();
    return result;
}

} // namespace

ReadResult read_file(const std::filesystem::path& path, FileLimit limit, std::vector<uint8_t>* bytes,
                     std::string* error, uint64_t offset)
{
    return read_into(path, limit, bytes, error, offset);
}

ReadResult read_file(const std::filesystem::path& path, FileLimit limit, std::string* text, std::string* error,
                     uint64_t offset)
{
    return read_into(path, limit, text, error, offset);
}

} // namespace platform

namespace platform {

std::filesystem::path utf8_path(const std::string& text)
{
    using Unit = std::filesystem::path::value_type;
    try {
        if constexpr (std::is_same_v<Unit, char>)
            return std::filesystem::path(text); // the bytes as they are
        std::string utf8 = text_encoding::utf8_or_ansi(text);
        return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
    } catch (const std::exception&) {
        return {};
    }
}

std::string path_text(const std::filesystem::path& path)
{
    try {
        std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    } catch (const std::exception&) {
        // A UTF-16 name with a lone surrogate: that one reads as U+FFFD.
        const auto& units = path.native();
        std::string bytes;
        for (auto u : units) {
            bytes += char(uint32_t(u) & 0xFF);
            bytes += char((uint32_t(u) >> 8) & 0xFF);
        }
        return text_encoding::utf16_to_utf8(bytes, false);
    }
}

namespace file_system {

std::filesystem::path link_target(const std::filesystem::path& path)
{
    std::filesystem::path p = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(p, ec)) || ec)
            return p;
        std::filesystem::path to = std::filesystem::read_symlink(p, ec);
        if (ec)
            return p;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p;
}

} // namespace file_system

AtomicFileWriter::AtomicFileWriter(std::filesystem::path file, bool executable)
    : m_file(std::move(file)), m_executable(executable)
{
}

AtomicFileWriter::~AtomicFileWriter()
{
    abandon();
}

std::string AtomicFileWriter::failure(const std::string& why) const
{
    return "cannot write " + path_text(m_file) + ": " + why;
}

bool AtomicFileWriter::fail(std::string* error, const std::string& why) const
{
    if (error)
        *error = failure(why);
    return false;
}

bool write_file_atomically(const std::filesystem::path& file, std::string_view bytes, std::string* error,
                           bool executable)
{
    AtomicFileWriter writer(file, executable);
    return writer.open(error) && writer.write(bytes.data(), bytes.size(), error) && writer.commit(error);
}

bool write_file_atomically(const std::filesystem::path& file, std::span<const uint8_t> bytes, std::string* error,
                           bool executable)
{
    return write_file_atomically(
        file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error, executable);
}

bool is_atomic_temporary_name(std::string_view name, std::string_view of)
{
    constexpr size_t kLetters = 6;
    if (name.size() != of.size() + 2 + kLetters || name[0] != '.' || name.substr(1, of.size()) != of ||
        name[1 + of.size()] != '.')
        return false;
    for (char c : name.substr(of.size() + 2)) {
        bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum)
            return false;
    }
    return true;
}

} // namespace platform
