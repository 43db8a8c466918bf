// Files on Linux: opened with O_NONBLOCK, so that a FIFO without a writer is refused
// instead of waited for, and read with pread.
#include "file_system.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Opens a path and keeps it only if the descriptor proves to be a regular file, then serves reads
// at given offsets. open_regular_file checks the open descriptor rather than the path, turns
// blocking mode back on and hands the descriptor to a PosixFile, whose destructor closes it.
// file_limit_of_memory stands apart: it multiplies physical pages by page size, or gives
// UINT64_MAX when either is unknown.
uint64_t file_limit_of_memory()
{
    long pages = ::sysconf(_SC_PHYS_PAGES), size = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || size <= 0)
        return UINT64_MAX;
    return uint64_t(pages) * uint64_t(size);
}

namespace file_system {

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

class PosixFile final : public RegularFile {
public:
    PosixFile(int fd, uint64_t size) : m_fd(fd), m_size(size) {}
    ~PosixFile() override { ::close(m_fd); }
    uint64_t size() const override { return m_size; }
    int64_t read_at(uint64_t offset, uint8_t* to, size_t length, std::string* error) override
    {
        for (;;) {
            // The offset goes with each call, so no file position is kept between reads. A short
            // count is returned as it is; only an interrupting signal causes a retry.
            ssize_t n = ::pread(m_fd, to, length, off_t(offset));
            if (n >= 0)
                return n;
            if (errno != EINTR) {
                *error = std::strerror(errno);
                return -1;
            }
        }
    }

private:
    int m_fd;
    uint64_t m_size;
};

} // namespace

ReadResult open_regular_file(const std::filesystem::path& path, std::unique_ptr<RegularFile>* file,
                             std::string* error)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        int e = errno;
        *error = std::strerror(e);
        // ENOTDIR counts as missing too: for a.txt/b, where a.txt is a file, nothing can exist at
        // that path.
        return e == ENOENT || e == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    }
    // The reason is already a string on entry, so close() cannot change the errno it was made
    // from.
    auto fail = [&](const std::string& why) {
        ::close(fd);
        *error = why;
        return ReadResult::Failed;
    };
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return fail(std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return fail(std::string("not a regular file (") + kind_of(st.st_mode) + ")");
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fail(std::strerror(errno));
    *file = std::make_unique<PosixFile>(fd, uint64_t(st.st_size));
    return ReadResult::Ok;
}

} // namespace file_system

} // namespace platform
