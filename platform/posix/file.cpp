// Files on Linux: opened with O_NONBLOCK, so that a FIFO without a writer is refused
// instead of waited for, and read with pread; replaced with mkstemp, fsync and rename(2)
// (devices and FIFOs written in place).
#include "../src/file_system.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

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
        return e == ENOENT || e == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    }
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

// --- files replaced as a whole
//
// A writer holds an flock on its temporary file from creation to rename. A lock that can
// be taken belongs to nobody: the writer was killed, and the file is removed.

namespace {

bool write_all(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool same_file(int fd, const std::string& path)
{
    struct stat open_one, named;
    return ::fstat(fd, &open_one) == 0 && ::lstat(path.c_str(), &named) == 0 && open_one.st_nlink > 0 &&
        open_one.st_dev == named.st_dev && open_one.st_ino == named.st_ino;
}

void remove_abandoned_temporaries(const std::filesystem::path& dir, const std::string& name)
{
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return;
    while (const dirent* entry = ::readdir(d)) {
        if (!is_atomic_temporary_name(entry->d_name, name))
            continue;
        std::string path = (dir / entry->d_name).string();
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        // Held by a writer at work, or no longer the file of that name: left alone.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && same_file(fd, path))
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(d);
}

} // namespace

bool AtomicFileWriter::open(std::string* error)
{
    abandon();
    // A device or a pipe is written in place, looked up through the path as given: the
    // link /dev/stdout on a pipe ends in "pipe:[N]", which names no file.
    struct stat given;
    if (::stat(m_file.c_str(), &given) == 0 && !S_ISREG(given.st_mode) && !S_ISDIR(given.st_mode)) {
        int fd = ::open(m_file.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return fail(error, std::strerror(errno));
        m_target = m_file;
        m_handle = fd;
        return true;
    }
    // A link is kept as a link (dotfile managers keep settings so): the file it ends in is
    // replaced, from a temporary file in that file's own folder, so the rename stays on
    // one file system.
    m_target = file_system::link_target(m_file);
    struct stat old;
    const bool exists = ::stat(m_target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return fail(error, std::strerror(EISDIR));
    if (exists && !S_ISREG(old.st_mode)) {
        int fd = ::open(m_target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return fail(error, std::strerror(errno));
        m_handle = fd;
        return true;
    }
    const std::filesystem::path dir = m_target.parent_path();
    const std::string name = m_target.filename().string();
    remove_abandoned_temporaries(dir, name);
    // mkstemp makes the file private; the new file is as readable as the old one, or as
    // a new file would be.
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode_t mode = exists ? old.st_mode & 07777 : 0666 & ~mask;
    if (m_executable)
        mode |= 0755 & ~mask;
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::string temp = (dir / ("." + name + ".XXXXXX")).string();
        int fd = ::mkstemp(temp.data());
        if (fd < 0)
            return fail(error, std::strerror(errno));
        // Another writer's clean-up may have taken it between mkstemp and the lock.
        if (::flock(fd, LOCK_EX) != 0 || !same_file(fd, temp)) {
            ::close(fd);
            continue;
        }
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        m_temp = temp;
        m_handle = fd;
        if (::fchmod(fd, mode) != 0) {
            int e = errno;
            abandon();
            return fail(error, std::strerror(e));
        }
        return true;
    }
    return fail(error, "cannot make a temporary file beside it");
}

bool AtomicFileWriter::write(const void* data, size_t size, std::string* error)
{
    if (m_handle < 0)
        return fail(error, "not open");
    if (write_all(int(m_handle), data, size))
        return true;
    int e = errno;
    abandon();
    return fail(error, std::strerror(e));
}

bool AtomicFileWriter::finish(std::string* error)
{
    if (m_finished)
        return true;
    if (m_handle < 0)
        return fail(error, "not open");
    int fd = int(m_handle);
    // A device or a FIFO written in place has nothing to sync.
    if (!m_temp.empty() && ::fsync(fd) != 0) {
        int e = errno;
        abandon();
        return fail(error, std::strerror(e));
    }
    m_handle = -1;
    m_finished = true;
    if (::close(fd) != 0) {
        int e = errno;
        abandon();
        return fail(error, std::strerror(e));
    }
    return true;
}

bool AtomicFileWriter::commit(std::string* error)
{
    if (m_handle < 0 && !m_finished)
        return fail(error, "not open");
    if (m_temp.empty()) { // written in place
        bool closed = finish(error);
        m_finished = false;
        return closed;
    }
    // Renamed while still locked (unless finished), so no clean-up can take it first.
    if ((!m_finished && ::fsync(int(m_handle)) != 0) || ::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        int e = errno;
        abandon();
        return fail(error, std::strerror(e));
    }
    if (m_handle >= 0)
        ::close(int(m_handle));
    m_handle = -1;
    m_finished = false;
    m_temp.clear();
    // The rename itself reaches the disk with the folder.
    std::filesystem::path dir = m_target.parent_path();
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

void AtomicFileWriter::abandon()
{
    if (!m_temp.empty() && (m_handle >= 0 || m_finished))
        ::unlink(m_temp.c_str());
    if (m_handle >= 0)
        ::close(int(m_handle));
    m_handle = -1;
    m_finished = false;
    m_temp.clear();
}

} // namespace platform
