/*
 * Reads a plain file, from an offset to its end, into memory the caller provides. The two public
 * overloads for vector and string go through read_into, which hands the core read_file a callback
 * that sizes the buffer once the length is known. Type, offset and size limits are all checked
 * before that callback runs, so a refused file costs no allocation.
 */
#include "platform/file.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

uint64_t file_limit_of_memory()
{
    // An unknown memory size gives UINT64_MAX, so the memory check in read_file then refuses
    // nothing.
    long pages = ::sysconf(_SC_PHYS_PAGES), size = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || size <= 0)
        return UINT64_MAX;
    return uint64_t(pages) * uint64_t(size);
}

namespace {

const char* kind_of(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "not a plain file";
}

struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

ReadResult read_file(const std::filesystem::path& path, FileLimit limit,
                     const std::function<uint8_t*(size_t)>& allocate, std::string* error, uint64_t offset)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return ReadResult::Failed;
    };
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    Descriptor file;
    file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file.fd < 0) {
        // Saved first, since building the message may change errno and the result below depends on
        // it.
        int e = errno;
        fail(std::strerror(e));
        return e == ENOENT || e == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    }
    // Asks the open descriptor, not the path, so the file checked is the one read even if the path
    // is replaced meanwhile.
    struct stat st;
    if (::fstat(file.fd, &st) != 0)
        return fail(std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return fail(std::string("not a regular file (") + kind_of(st.st_mode) + ")");
    // The flag was needed only for the open; the reads below should block normally.
    int flags = ::fcntl(file.fd, F_GETFL);
    if (flags < 0 || ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fail(std::strerror(errno));

    uint64_t size = uint64_t(st.st_size);
    // Must precede the subtraction, which would wrap around. An offset equal to the size passes
    // and reads zero bytes.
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
    // pread may return less than asked, so each round continues at offset + done. The length stays
    // fixed: bytes appended meanwhile are not read.
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::pread(file.fd, to + done, size_t(length) - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(std::strerror(errno));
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
