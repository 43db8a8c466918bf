#include "platform/profile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("platform_profile_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "test.ini";
    }
    void TearDown() override
    {
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove_all(dir);
    }
    void put(const std::string& text)
    {
        std::ofstream(file, std::ios::binary) << text;
    }
    std::string contents() const
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir, file;
};

} // namespace

TEST_F(ProfileTest, IntegersAsGetPrivateProfileIntReadsThem)
{
    struct Case {
        const char* value;
        int expected;
    } cases[] = {
        {"12", 12},
        {"  12abc", 12},
        {"abc", 0},
        {"-7", -7},
        {"+7", 7},
        {"- 7", 0},
        {"0x10", 0},
        {"007", 7},
        {"3.9", 3},
        {"2147483647", 2147483647},
        {"2147483648", -2147483647 - 1},   // wraps in 32 bits
        {"4294967297", 1},
        {"-2147483648", -2147483647 - 1},
        {"99999999999999999999", 1661992959},
        {"\"5\"", 0},                       // quotes are not stripped for integers
        {"", 42},                           // an empty value reads as missing
    };
    for (const Case& c : cases) {
        put(std::string("[S]\nk=") + c.value + "\n");
        EXPECT_EQ(Profile(file).get_int("S", "k", 42), c.expected) << '"' << c.value << '"';
    }
}

TEST_F(ProfileTest, FallbackWhenFileSectionOrKeyIsMissing)
{
    Profile p(file);
    EXPECT_EQ(p.get_int("S", "k", 5), 5);
    EXPECT_EQ(p.get_string("S", "k", "def"), "def");
    put("[Other]\nk=1\n[S]\nj=2\n");
    EXPECT_EQ(p.get_int("S", "k", 5), 5);
    EXPECT_EQ(p.get_int("None", "k", 5), 5);
    EXPECT_EQ(p.get_int("Other", "k", 5), 1);
}

TEST_F(ProfileTest, NamesIgnoreCaseAndBlanks)
{
    put("; comment=1\r\n[ Settings ]\r\n  Delay = 30 \r\nNAME=x\r\n");
    Profile p(file);
    EXPECT_EQ(p.get_int("settings", "delay", 0), 30);
    EXPECT_EQ(p.get_string("SETTINGS", "name", ""), "x");
    EXPECT_EQ(p.get_int("Settings", "; comment", 9), 9);
}

TEST_F(ProfileTest, FirstSectionAndFirstKeyWin)
{
    put("[S]\nk=1\nk=2\n[s]\nk=3\nj=4\n");
    Profile p(file);
    EXPECT_EQ(p.get_int("S", "k", 0), 1);
    // Only the first [S] is searched, as the Windows calls do.
    EXPECT_EQ(p.get_int("S", "j", 0), 0);
}

TEST_F(ProfileTest, StringsTrimmedAndOnePairOfQuotesRemoved)
{
    struct Case {
        const char* line;
        const char* expected;
    } cases[] = {
        {"k=  spaced out  ", "spaced out"},
        {"k=\" kept blanks \"", " kept blanks "},
        {"k='single'", "single"},
        {"k=\"\"double\"\"", "\"double\""},
        {"k=\"unbalanced", "\"unbalanced"},
        {"k=\"", "\""},
        {"k=a=b", "a=b"},
        {"k=value ; not a comment", "value ; not a comment"},
        {"k=", ""},
    };
    for (const Case& c : cases) {
        put(std::string("[S]\n") + c.line + "\n");
        EXPECT_EQ(Profile(file).get_string("S", "k", "fallback"), c.expected) << c.line;
    }
}

TEST_F(ProfileTest, LinesThatAreNotEntriesAreIgnored)
{
    put("k=outside\n[Broken\nk=1\n[S]\njunk line\n=nokey\n[S2]x\nk=2\n");
    Profile p(file);
    EXPECT_EQ(p.get_int("S", "k", 0), 0);
    EXPECT_EQ(p.get_int("S2", "k", 0), 2);
}

TEST_F(ProfileTest, WritingCreatesFolderAndFile)
{
    Profile p(dir / "a" / "b" / "new.ini");
    std::string error;
    ASSERT_TRUE(p.write_int("Settings", "Delay", -5, &error)) << error;
    ASSERT_TRUE(p.write_string("Settings", "Name", "x y", &error)) << error;
    EXPECT_EQ(p.get_int("settings", "delay", 0), -5);
    EXPECT_EQ(p.get_string("Settings", "Name", ""), "x y");
    std::ifstream in(p.file());
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "[Settings]\nDelay=-5\nName=x y\n");
}

TEST_F(ProfileTest, WritingKeepsEverythingElse)
{
    put("; my settings\r\n[A]\r\nx=1\r\n\r\n[b]\r\nKey=old\r\ny=2\r\n\r\n; trailer\r\n[C]\r\nz=3");
    Profile p(file);
    ASSERT_TRUE(p.write_string("B", "key", "new"));
    ASSERT_TRUE(p.write_string("A", "added", "4"));
    ASSERT_TRUE(p.write_string("D", "w", "5"));
    EXPECT_EQ(contents(),
              "; my settings\r\n[A]\r\nx=1\r\nadded=4\r\n\r\n[b]\r\nKey=new\r\ny=2\r\n\r\n; trailer\r\n"
              "[C]\r\nz=3\r\n\r\n[D]\r\nw=5\r\n");
}

TEST_F(ProfileTest, WritingRefusesWhatWouldBreakTheFile)
{
    put("[S]\nk=1\n");
    Profile p(file);
    std::string error;
    EXPECT_FALSE(p.write_string("S", "k", "1\n[T]\nevil=1", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(p.write_string("S", "a=b", "1"));
    EXPECT_FALSE(p.write_string("S]", "k", "1"));
    EXPECT_FALSE(p.write_string("S", "", "1"));
    EXPECT_EQ(contents(), "[S]\nk=1\n");
}

TEST_F(ProfileTest, FolderThatCannotBeMadeSaysWhy)
{
    put("not a folder");
    Profile p(file / "sub.ini");
    std::string error;
    EXPECT_FALSE(p.write_int("S", "k", 2, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(contents(), "not a folder");
}

TEST_F(ProfileTest, UnwritableFolderSaysWhyAndLosesNothing)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes anywhere";
    put("[S]\nk=1\n");
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    Profile p(file);
    std::string error;
    EXPECT_FALSE(p.write_int("S", "k", 2, &error));
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_EQ(p.get_int("S", "k", 0), 1);
    fs::permissions(dir, fs::perms::owner_all);
    // No temporary file is left behind.
    int files = 0;
    for (auto& e : fs::directory_iterator(dir))
        (void)e, ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(ProfileTest, ConfigPathFollowsXdg)
{
    std::string old_xdg = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
    std::string old_home = getenv("HOME") ? getenv("HOME") : "";
    setenv("XDG_CONFIG_HOME", "/x/cfg", 1);
    EXPECT_EQ(config_path("tizmo_32/tizmoscr.ini"), fs::path("/x/cfg/tizmo_32/tizmoscr.ini"));
    setenv("XDG_CONFIG_HOME", "", 1);
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(config_path("a.ini"), fs::path("/home/u/.config/a.ini"));
    setenv("XDG_CONFIG_HOME", "relative", 1); // not absolute: ignored, as XDG says
    EXPECT_EQ(config_path("a.ini"), fs::path("/home/u/.config/a.ini"));
    if (old_xdg.empty())
        unsetenv("XDG_CONFIG_HOME");
    else
        setenv("XDG_CONFIG_HOME", old_xdg.c_str(), 1);
    setenv("HOME", old_home.c_str(), 1);
}
