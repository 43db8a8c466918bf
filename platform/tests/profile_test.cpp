#include "platform/profile.h"

#include "bounded.h"
#include "platform/file.h"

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
    Profile q(file);
    EXPECT_EQ(q.get_int("S", "k", 5), 5);
    EXPECT_EQ(q.get_int("None", "k", 5), 5);
    EXPECT_EQ(q.get_int("Other", "k", 5), 1);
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

TEST_F(ProfileTest, ReadsTheFileOncePerUse)
{
    // Each read went to the file again: a 2 GB file cost a minute for a dozen keys.
    put("[S]\na=1\nb=2\n");
    Profile p(file);
    EXPECT_EQ(p.get_int("S", "a", 0), 1);
    put("[S]\na=10\nb=20\nc=30\n");
    EXPECT_EQ(p.get_int("S", "b", 0), 2);
    EXPECT_EQ(p.get_int("S", "c", 0), 0);
    // A write starts from the file as it is now, and later reads see the result.
    ASSERT_TRUE(p.write_int("S", "d", 4));
    EXPECT_EQ(contents(), "[S]\na=10\nb=20\nc=30\nd=4\n");
    EXPECT_EQ(p.get_int("S", "c", 0), 30);
    EXPECT_EQ(p.get_int("S", "d", 0), 4);
}

TEST_F(ProfileTest, ByteOrderMarkIsSkippedAndKept)
{
    // The mark hid the first section: defaults showed, and OK appended a second [S].
    const std::string mark = "\xEF\xBB\xBF";
    put(mark + "[S]\r\nk=7\r\n[T]\r\nj=1\r\n");
    Profile p(file);
    EXPECT_EQ(p.get_int("S", "k", 0), 7);
    EXPECT_EQ(p.get_int("s", "k", 0), 7);
    ASSERT_TRUE(p.write_int("S", "k", 8));
    ASSERT_TRUE(p.write_int("U", "new", 1));
    EXPECT_EQ(contents(), mark + "[S]\r\nk=8\r\n[T]\r\nj=1\r\n\r\n[U]\r\nnew=1\r\n");
    EXPECT_EQ(Profile(file).get_int("S", "k", 0), 8);

    put(mark);
    ASSERT_TRUE(Profile(file).write_int("S", "k", 1));
    EXPECT_EQ(contents(), mark + "[S]\nk=1\n");
}

TEST_F(ProfileTest, WritesThroughSymbolicLinks)
{
    // OK replaced the link with a plain file and left the file it named unchanged.
    fs::create_directories(dir / "dotfiles" / "cfg");
    std::ofstream(dir / "dotfiles" / "cfg" / "real.ini") << "; mine\n[S]\nk=1\n";
    fs::permissions(dir / "dotfiles" / "cfg" / "real.ini", fs::perms(0640));
    fs::create_symlink("../dotfiles/cfg/real.ini", dir / "dotfiles" / "relative.ini"); // relative, in a chain
    fs::create_directories(dir / "config");
    fs::create_symlink(dir / "dotfiles" / "relative.ini", dir / "config" / "saver.ini");
    Profile p(dir / "config" / "saver.ini");
    EXPECT_EQ(p.get_int("S", "k", 0), 1);
    std::string error;
    ASSERT_TRUE(p.write_int("S", "k", 2, &error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "config" / "saver.ini"));
    EXPECT_TRUE(fs::is_symlink(dir / "dotfiles" / "relative.ini"));
    std::ifstream in(dir / "dotfiles" / "cfg" / "real.ini");
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "; mine\n[S]\nk=2\n");
    EXPECT_EQ(fs::status(dir / "dotfiles" / "cfg" / "real.ini").permissions(), fs::perms(0640));
    int entries = 0; // no temporary file left anywhere
    for (auto& e : fs::recursive_directory_iterator(dir))
        (void)e, ++entries;
    EXPECT_EQ(entries, 6); // dotfiles, cfg, real.ini, relative.ini, config, saver.ini

    // A link to a file not yet made: the file is made where the link points.
    fs::create_symlink("new/target.ini", dir / "dangling.ini");
    ASSERT_TRUE(Profile(dir / "dangling.ini").write_int("S", "k", 3, &error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.ini"));
    EXPECT_EQ(Profile(dir / "new" / "target.ini").get_int("S", "k", 0), 3);
}

TEST_F(ProfileTest, WhatCannotBeReadReadsAsDefaultsAndIsMovedAsideBySave)
{
    // A FIFO hung every saver at start; /dev/zero filled memory; a huge file took minutes;
    // and a save then failed for good ("cannot read ...") until the user found the file.
    ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "zero.ini");
    std::ofstream(dir / "huge.ini") << "[S]\nk=1\n";
    ASSERT_EQ(::truncate((dir / "huge.ini").c_str(), off_t(kSettingsFileLimit.bytes) + 1), 0);
    fs::create_directories(dir / "folder.ini" / "inside");
    std::ofstream(dir / "huge.ini.unreadable") << "taken by an earlier save";
    for (const char* name : {"fifo.ini", "zero.ini", "huge.ini", "folder.ini"}) {
        fs::path path = dir / name;
        auto status = ExitWithin(10, [&] {
            Profile p(path);
            bool ok = p.get_int("S", "k", 5) == 5 && !p.read_error().empty();
            std::string error;
            ok = ok && p.write_int("S", "k", 6, &error) && p.read_error().empty();
            return ok && Profile(path).get_int("S", "k", 0) == 6 ? 0 : 1;
        });
        ASSERT_TRUE(status.has_value()) << name << ": still reading after 10 s";
        EXPECT_EQ(*status, 0) << name;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << name;
    }
    // Nothing lost: each old one kept beside the new file, a link as the link.
    EXPECT_EQ(fs::status(dir / "fifo.ini.unreadable").type(), fs::file_type::fifo);
    EXPECT_EQ(fs::read_symlink(dir / "zero.ini.unreadable"), "/dev/zero");
    EXPECT_EQ(fs::file_size(dir / "huge.ini.unreadable.2"), kSettingsFileLimit.bytes + 1);
    EXPECT_TRUE(fs::is_directory(dir / "folder.ini.unreadable" / "inside"));
}

TEST_F(ProfileTest, OlderFileIsReadUntilTheFirstWriteMovesItsSettings)
{
    const fs::path older = dir / "windows" / "test.ini";
    fs::create_directories(older.parent_path());
    std::ofstream(older, std::ios::binary) << "[Settings]\r\nDelay=7\r\nZmax=50\r\n";

    Profile profile(file, older);
    EXPECT_EQ(profile.get_int("Settings", "Delay", 10), 7);
    ASSERT_TRUE(profile.write_int("Settings", "Delay", 3));
    EXPECT_EQ(contents(), "[Settings]\r\nDelay=3\r\nZmax=50\r\n");
    // The older copy stays as it was, and the new file wins from now on.
    std::ifstream in(older, std::ios::binary);
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), "[Settings]\r\nDelay=7\r\nZmax=50\r\n");
    EXPECT_EQ(Profile(file, older).get_int("Settings", "Delay", 10), 3);
    EXPECT_EQ(Profile(file, dir / "none.ini").get_int("Settings", "Zmax", 63), 50);
}
