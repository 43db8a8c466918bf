/*
 * Exercises bounded file reading and atomic replacement on a real file system. Reads must end as
 * Ok, Missing or Failed with a reason, even for FIFOs, devices and oversized files. Writes to
 * regular files go through a temporary file that a commit moves over the target, and counting the
 * folder's entries shows whether one was left behind. AtomicFileWriter's steps run open, write,
 * finish, commit; two tests stop before the commit, one by leaving the writer's scope and one by
 * killing the process.
 */
#include "platform/file.h"
#ifndef _WIN32
#include "platform/png.h"

#include "kill_during_save.h"
#endif

#include "bounded.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Gives a test a folder of its own, named after the process and the test so that runs side by side
// do not meet. Tests count its entries, so it must hold nothing but what they put there.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("platform_file_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed skips TearDown, and a later process can get the same id and find
        // its folder.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path put(const std::string& name, const std::string& text)
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the path is handed out.
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
    fs::path dir;
};

constexpr FileLimit kSmall{16, "a test file"};

} // namespace

TEST_F(FileTest, ReadsWholeFilesAndTheirTails)
{
    fs::path f = put("a", "hello, world");
    std::vector<uint8_t> bytes;
    std::string text, error;
    EXPECT_EQ(read_file(f, kSmall, &text, &error), ReadResult::Ok) << error;
    EXPECT_EQ(text, "hello, world");
    // The last argument is the offset to start at: 7 of 12 bytes leaves "world", 12 is the end and
    // gives an empty success, 13 is past it and fails.
    EXPECT_EQ(read_file(f, kSmall, &bytes, &error, 7), ReadResult::Ok) << error;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "world");
    EXPECT_EQ(read_file(f, kSmall, &bytes, &error, 12), ReadResult::Ok) << error;
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(read_file(f, kSmall, &bytes, &error, 13), ReadResult::Failed);
    EXPECT_NE(error.find("beyond the end"), std::string::npos) << error;
}

TEST_F(FileTest, MissingIsNotAFailure)
{
    put("file", "x");
    std::string text = "old", error;
    // Below a plain file the system reports a different error than for an absent name (ENOTDIR,
    // not ENOENT); both count as Missing.
    for (fs::path p : {dir / "none", dir / "file" / "below"}) {
        EXPECT_EQ(read_file(p, kSmall, &text, &error), ReadResult::Missing) << p;
        EXPECT_TRUE(text.empty());
    }
    fs::create_symlink(dir / "none", dir / "dangling");
    EXPECT_EQ(read_file(dir / "dangling", kSmall, &text, &error), ReadResult::Missing);
}

TEST_F(FileTest, RefusesWhatIsNotARegularFileWithoutBlocking)
{
    // A FIFO blocked the open until a writer came; /dev/zero never ended.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "zero-link");
    struct Case {
        fs::path path;
        const char* why;
    } cases[] = {
        {dir / "fifo", "(a FIFO)"},
        {"/dev/null", "(a device)"},
        {dir / "zero-link", "(a device)"},
        {dir, "(a folder)"},
    };
    for (const Case& c : cases) {
        // Runs in a forked child, where a failed EXPECT would not reach this process, so the
        // verdict travels as the exit status: 0 for the right refusal, 1 otherwise.
        auto status = ExitWithin(10, [&] {
            std::string text, error;
            ReadResult r = read_file(c.path, kSettingsFileLimit, &text, &error);
            return r == ReadResult::Failed && error == std::string("not a regular file ") + c.why ? 0 : 1;
        });
        ASSERT_TRUE(status.has_value()) << c.path << ": still reading after 10 s";
        EXPECT_EQ(*status, 0) << c.path;
    }
}

TEST_F(FileTest, RefusesFilesPastTheirLimitBeforeReading)
{
    fs::path f = put("big", std::string(17, 'x'));
    std::string text, error;
    EXPECT_EQ(read_file(f, kSmall, &text, &error), ReadResult::Failed);
    EXPECT_EQ(error, "17 bytes is too large for a test file (at most 16)");
    // From offset 1 there are 16 bytes left, just the limit: the limit applies to what is read,
    // not to the file's size.
    EXPECT_EQ(read_file(f, kSmall, &text, &error, 1), ReadResult::Ok) << error;

    // Sparse: more than the machine's memory, allocated nowhere.
    fs::path huge = dir / "huge";
    put("huge", "");
    uint64_t memory = file_limit_of_memory();
    ASSERT_EQ(::truncate(huge.c_str(), off_t(memory + 1)), 0);
    // The caller's limit is out of the way at UINT64_MAX, so the refusal comes from the machine's
    // memory.
    EXPECT_EQ(read_file(huge, FileLimit{UINT64_MAX, "anything"}, &text, &error), ReadResult::Failed);
    EXPECT_NE(error.find("more than this machine's memory"), std::string::npos) << error;
    ASSERT_EQ(::truncate(huge.c_str(), off_t(kSettingsFileLimit.bytes + 1)), 0);
    EXPECT_EQ(read_file(huge, kSettingsFileLimit, &text, &error), ReadResult::Failed);
    EXPECT_NE(error.find("too large for a settings file"), std::string::npos) << error;
}

TEST_F(FileTest, UnreadableSaysWhy)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads anything";
    fs::path f = put("private", "x");
    fs::permissions(f, fs::perms::none);
    std::string text, error;
    EXPECT_EQ(read_file(f, kSmall, &text, &error), ReadResult::Failed);
    EXPECT_EQ(error, "Permission denied");
}

#ifndef _WIN32
namespace {

std::string contents(const fs::path& path)
{
    std::string text;
    EXPECT_EQ(read_file(path, kSettingsFileLimit, &text, nullptr), ReadResult::Ok) << path;
    return text;
}

size_t entries(const fs::path& dir) { return size_t(std::distance(fs::directory_iterator(dir), {})); }

} // namespace

// Replaced whole, through a link to the file it ends in, with the old file's mode; a
// finished saver may be run whatever the old file was.
TEST_F(FileTest, AtomicWriteReplacesThroughALink)
{
    fs::path real = put("real.txt", "old");
    ::chmod(real.c_str(), 0640);
    fs::create_symlink("real.txt", dir / "link.txt");
    std::string error;
    const std::vector<uint8_t> text{'n', 'e', 'w'};
    ASSERT_TRUE(write_file_atomically(dir / "link.txt", text, &error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_EQ(contents(real), "new");
    struct stat st;
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(dir), 2u);

    // Fixed for this call so that an executable's 0777 becomes 0777 & ~022 = 0755 whatever mask
    // the tests were started with; it belongs to the whole process, so it is put back.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(write_file_atomically(dir / "link.txt", "saver", &error, true)) << error;
    ::umask(mask);
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    EXPECT_EQ(contents(real), "saver");
}

// A device or a FIFO is written in place: no temporary file beside it, no rename over it.
TEST_F(FileTest, AtomicWriteGoesIntoDevicesAndFifosInPlace)
{
    std::string error;
    EXPECT_TRUE(write_file_atomically("/dev/null", "nothing", &error)) << error;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    const fs::path fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string read_back;
    // Opening a FIFO blocks until the other end is opened too, so the reader needs its own thread.
    // The read ends when the writer closes, and join comes before read_back is looked at.
    std::thread reader([&] { std::ifstream(fifo, std::ios::binary) >> read_back; });
    EXPECT_TRUE(write_file_atomically(fifo, "through", &error)) << error;
    reader.join();
    EXPECT_EQ(read_back, "through");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(entries(dir), 1u);
    EXPECT_FALSE(write_file_atomically(dir, "x", &error));
    EXPECT_EQ(error, "cannot write " + dir.string() + ": Is a directory");
}

// /dev/stdout on a pipe (a render piped on) is a link to "pipe:[N]", no file name: the
// pipe is written in place.
TEST_F(FileTest, AtomicWriteGoesIntoAPipeThroughItsLink)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::string error;
    const std::string text = "picture";
    // Seven bytes fit in the pipe's buffer, so the write returns although nobody is reading yet.
    EXPECT_TRUE(write_file_atomically("/proc/self/fd/" + std::to_string(ends[1]), text, &error)) << error;
    ::close(ends[1]);
    char got[16] = {};
    EXPECT_EQ(::read(ends[0], got, sizeof got), static_cast<ssize_t>(text.size()));
    EXPECT_EQ(std::string(got), text);
    ::close(ends[0]);
}

// A write that fails, a folder that is not there, a commit never made: the old file stays
// and no temporary file is left; the message names the file once.
TEST_F(FileTest, AtomicWriteFailureLeavesTheOldFile)
{
    fs::path old = put("out.png", "old");
    std::string error;
    EXPECT_FALSE(write_png(old.string(), ImageView{}, &error));
    EXPECT_EQ(error, "cannot write " + old.string() + ": the image is empty");
    EXPECT_FALSE(write_file_atomically(dir / "none" / "x.png", "", &error));
    EXPECT_EQ(error, "cannot write " + (dir / "none" / "x.png").string() + ": No such file or directory");
    {
        // Opens, writes and finishes but does not commit. Inside the block the folder holds the
        // old file and the temporary one; leaving it destroys the writer, which must remove the
        // temporary file.
        AtomicFileWriter file(old);
        ASSERT_TRUE(file.open(&error)) << error;
        ASSERT_TRUE(file.write("never committed", 15, &error)) << error;
        ASSERT_TRUE(file.finish(&error)) << error;
        EXPECT_EQ(entries(dir), 2u);
    }
    EXPECT_EQ(contents(old), "old");
    EXPECT_EQ(entries(dir), 1u);
    {
        AtomicFileWriter file(old);
        EXPECT_FALSE(file.commit(&error));
        EXPECT_EQ(error, "cannot write " + old.string() + ": not open");
    }
}

namespace {

// A picture whose every pixel tells n, so that a part of one is told from a whole one.
Image Picture(int n)
{
    // Pixel (x, y) is a base made from n, xored with x * 7 + y. At (0, 0) that term is 0, so
    // WholePicture reads the base there and can work out the others without knowing n. The shift
    // leaves 24 bits, which keeps the alpha at 0xff.
    Image image(64, 48, PixelFormat::Argb32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.row32(y)[x] = 0xff000000u | (uint32_t(n * 2654435761u >> 8) ^ uint32_t(x * 7 + y));
    return image;
}

std::string WholePicture(const fs::path& path)
{
    // A kill can come before the first rename, so no file at all is a good outcome.
    if (!fs::exists(path))
        return "";
    std::string error;
    std::optional<Image> back = read_png(path.string(), &error);
    if (!back)
        return "not a whole picture: " + error;
    if (back->width() != 64 || back->height() != 48)
        return "a picture of the wrong size";
    const uint32_t base = back->row32(0)[0];
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            if (back->row32(y)[x] != (base ^ uint32_t(x * 7 + y)))
                return "not one whole picture";
    return "";
}

} // namespace

// Renders killed midway, and a writer of many files (rlx extract) killed after it finished
// some but before it renamed them: the next write of each file leaves no temporary file.
TEST_F(FileTest, WritersKilledMidwayLeaveNothingAfterTheNextWrite)
{
    const fs::path shot = dir / "shot.png";
    std::string fault = KillDuringSaves(
        shot, 40, [&](int n) { return write_png(shot.string(), Picture(n).view(), nullptr); },
        [&] { return WholePicture(shot); });
    EXPECT_EQ(fault, "");

    const fs::path frames = dir / "frames";
    fs::create_directories(frames);
    pid_t pid = ::fork();
    if (pid == 0) {
        // Holds the writers until the kill, so no destructor gets to remove a temporary file.
        // Frames 0 and 1 are finished and frame 2 is only written, which leaves both states on
        // disk.
        std::vector<std::unique_ptr<AtomicFileWriter>> files;
        for (int i = 0; i < 3; ++i) {
            auto& file = files.emplace_back(std::make_unique<AtomicFileWriter>(frames / ("frame-" + std::to_string(i) + ".png")));
            if (!write_png(*file, Picture(i).view(), nullptr) || (i < 2 && !file->finish(nullptr)))
                ::_exit(1);
        }
        ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An _exit(1) after a failed write shows up here as not signalled, so the test does not go on
    // without its leftovers.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    ASSERT_EQ(entries(frames), 3u) << "the killed writer left its temporary files";
    std::string error;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(write_png((frames / ("frame-" + std::to_string(i) + ".png")).string(), Picture(i).view(), &error))
            << error;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(frames))
        names.push_back(e.path().filename().string());
    // A directory lists its entries in no fixed order. The exact comparison below would show a
    // leftover temporary file as a further name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"frame-0.png", "frame-1.png", "frame-2.png"}));
}
#endif
