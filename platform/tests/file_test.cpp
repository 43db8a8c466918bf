/*
 * Checks read_file against real files in a scratch folder that the fixture makes before a test and
 * removes after it. The tests cover the three results: Ok with the bytes, Missing for a path that
 * leads nowhere, and Failed with a text that says why. Reads that might never end run in a child
 * process through ExitWithin, so a hang becomes a failed assertion.
 */
#include "platform/file.h"

#include "bounded.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

class FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep tests that run at the same time out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("platform_file_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier run that was killed may have left a folder under the same process id.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path put(const std::string& name, const std::string& text)
    {
        // The unnamed stream closes at the end of this statement, so the text is in the file
        // before the path is returned.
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
    // The last argument is the offset to start from: 7 skips "hello, ". Offset 12 is exactly the
    // end and gives an empty result; 13 is past it and fails.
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
    // The old text shows that a missing file clears the output instead of leaving the previous
    // contents.
    std::string text = "old", error;
    // The second path goes through a regular file, which the system reports as ENOTDIR rather than
    // ENOENT; both must count as missing.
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
        // The child has its own copy of memory, so its verdict can come back only as the exit
        // status: 0 when result and message both match.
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
    // The limit applies to what is left after the offset: 17 - 1 = 16 bytes just fit.
    EXPECT_EQ(read_file(f, kSmall, &text, &error, 1), ReadResult::Ok) << error;

    // Sparse: more than the machine's memory, allocated nowhere.
    fs::path huge = dir / "huge";
    put("huge", "");
    uint64_t memory = file_limit_of_memory();
    // With the limit at UINT64_MAX, the memory check alone can refuse this file.
    ASSERT_EQ(::truncate(huge.c_str(), off_t(memory + 1)), 0);
    EXPECT_EQ(read_file(huge, FileLimit{UINT64_MAX, "anything"}, &text, &error), ReadResult::Failed);
    EXPECT_NE(error.find("more than this machine's memory"), std::string::npos) << error;
    ASSERT_EQ(::truncate(huge.c_str(), off_t(kSettingsFileLimit.bytes + 1)), 0);
    EXPECT_EQ(read_file(huge, kSettingsFileLimit, &text, &error), ReadResult::Failed);
    EXPECT_NE(error.find("too large for a settings file"), std::string::npos) << error;
}

TEST_F(FileTest, UnreadableSaysWhy)
{
    // Root passes permission checks, so the read would succeed.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads anything";
    fs::path f = put("private", "x");
    fs::permissions(f, fs::perms::none);
    std::string text, error;
    EXPECT_EQ(read_file(f, kSmall, &text, &error), ReadResult::Failed);
    EXPECT_EQ(error, "Permission denied");
}
