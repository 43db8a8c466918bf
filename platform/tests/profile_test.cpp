/*
 * Runs the settings-file class Profile against real files and checks both the values it returns
 * and the exact bytes it leaves. A typical test lays down raw bytes with put(), reads or writes
 * through a Profile, then compares contents() with the expected text. A Profile keeps what it
 * first read until it writes, so tests that change the file by other means make a new Profile to
 * see the change. Later tests add links, unreadable files, leftover temporary files and forked
 * processes that save while being killed or while racing each other; Set() and WholeSet() let
 * those recognise a mixed file.
 */
#include "platform/profile.h"

#include "bounded.h"
#include "kill_during_save.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Gives each test its own empty folder and the path of a settings file in it.
class ProfileTest : public ::testing::Test {
protected:
    // Creates the folder but not the file, so a test that never calls put() starts with a missing
    // file.
    void SetUp() override
    {
        // The process id and the test name keep test programs running at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("platform_profile_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Ids are reused, so a run that died earlier may have left a folder of the same name.
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "test.ini";
    }
    void TearDown() override
    {
        // A test may have taken away the write permission, and without it the entries inside could
        // not be removed.
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove_all(dir);
    }
    void put(const std::string& text)
    {
        // Binary mode keeps \r\n and odd bytes as given. The stream is a temporary, closed at the
        // end of the statement, so the text is in the file before a Profile opens it.
        std::ofstream(file, std::ios::binary) << text;
    }
    // Returns the raw bytes, line ends included; a missing file gives the same "" as an empty one.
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
    // Digits are summed modulo 2^32 and then taken as signed: 4294967297 is 2^32 + 1 and gives 1,
    // and 99999999999999999999 leaves 1661992959, so long numbers wrap instead of stopping at a
    // limit. The lowest int is spelled -2147483647 - 1 because 2147483648 alone does not fit an
    // int.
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
        // The fallback 42 differs from every parsed result, so "abc" giving 0 shows that a value
        // without digits counts as present, unlike the empty one.
        EXPECT_EQ(Profile(file).get_int("S", "k", 42), c.expected) << '"' << c.value << '"';
    }
}

TEST_F(ProfileTest, FallbackWhenFileSectionOrKeyIsMissing)
{
    // No file exists yet; reading it is no error for the caller, just the fallbacks.
    Profile p(file);
    EXPECT_EQ(p.get_int("S", "k", 5), 5);
    EXPECT_EQ(p.get_string("S", "k", "def"), "def");
    // The key k is only in [Other] and [S] has only j, so a search that ran past the end of a
    // section would be noticed.
    put("[Other]\nk=1\n[S]\nj=2\n");
    Profile q(file);
    EXPECT_EQ(q.get_int("S", "k", 5), 5);
    EXPECT_EQ(q.get_int("None", "k", 5), 5);
    EXPECT_EQ(q.get_int("Other", "k", 5), 1);
}

TEST_F(ProfileTest, NamesIgnoreCaseAndBlanks)
{
    // Blanks inside the brackets and around the = are not part of the names, and the \r of the
    // line end is not part of a value: NAME reads as "x", not "x\r".
    put("; comment=1\r\n[ Settings ]\r\n  Delay = 30 \r\nNAME=x\r\n");
    Profile p(file);
    EXPECT_EQ(p.get_int("settings", "delay", 0), 30);
    EXPECT_EQ(p.get_string("SETTINGS", "name", ""), "x");
    EXPECT_EQ(p.get_int("Settings", "; comment", 9), 9);
}

TEST_F(ProfileTest, FirstSectionAndFirstKeyWin)
{
    // [S] and [s] are the same section because case is ignored. k has three candidates and the
    // topmost, 1, is taken.
    put("[S]\nk=1\nk=2\n[s]\nk=3\nj=4\n");
    Profile p(file);
    EXPECT_EQ(p.get_int("S", "k", 0), 1);
    // Only the first [S] is searched, as the Windows calls do.
    EXPECT_EQ(p.get_int("S", "j", 0), 0);
}

TEST_F(ProfileTest, StringsTrimmedAndOnePairOfQuotesRemoved)
{
    // Blanks are trimmed first, then one matching pair of quotes goes, so blanks inside the quotes
    // survive. A lone quote is first and last character at once but no pair, and stays. An empty
    // value is returned as "", not as the fallback, which differs from get_int.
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
    // The first k stands before any section, and the one after [Broken has no closed header to
    // belong to. [S2]x still opens S2 despite the text behind the bracket, so k=2 belongs there
    // and not to [S].
    put("k=outside\n[Broken\nk=1\n[S]\njunk line\n=nokey\n[S2]x\nk=2\n");
    Profile p(file);
    EXPECT_EQ(p.get_int("S", "k", 0), 0);
    EXPECT_EQ(p.get_int("S2", "k", 0), 2);
}

TEST_F(ProfileTest, WritingCreatesFolderAndFile)
{
    // Neither a nor b exists, so the first write has to make two levels of folders.
    Profile p(dir / "a" / "b" / "new.ini");
    std::string error;
    ASSERT_TRUE(p.write_int("Settings", "Delay", -5, &error)) << error;
    ASSERT_TRUE(p.write_string("Settings", "Name", "x y", &error)) << error;
    // The same object reads back its own writes, and by names in another case.
    EXPECT_EQ(p.get_int("settings", "delay", 0), -5);
    EXPECT_EQ(p.get_string("Settings", "Name", ""), "x y");
    std::ifstream in(p.file());
    std::stringstream s;
    s << in.rdbuf();
    // A file made from nothing gets plain \n line ends, and the second key joins the section that
    // the first write made.
    EXPECT_EQ(s.str(), "[Settings]\nDelay=-5\nName=x y\n");
}

TEST_F(ProfileTest, WritingKeepsEverythingElse)
{
    // The input has what a careless rewrite would lose: comments, blank lines, \r\n line ends, and
    // a last line without a line break.
    put("; my settings\r\n[A]\r\nx=1\r\n\r\n[b]\r\nKey=old\r\ny=2\r\n\r\n; trailer\r\n[C]\r\nz=3");
    Profile p(file);
    ASSERT_TRUE(p.write_string("B", "key", "new"));
    ASSERT_TRUE(p.write_string("A", "added", "4"));
    ASSERT_TRUE(p.write_string("D", "w", "5"));
    // Key keeps its spelling from the file though it was written as "key". The added entry goes
    // after the last entry of [A], before the blank line. [D] is appended, for which z=3 first
    // gets the line break it lacked, and the new lines use \r\n like the rest.
    EXPECT_EQ(contents(),
              "; my settings\r\n[A]\r\nx=1\r\nadded=4\r\n\r\n[b]\r\nKey=new\r\ny=2\r\n\r\n; trailer\r\n"
              "[C]\r\nz=3\r\n\r\n[D]\r\nw=5\r\n");
}

TEST_F(ProfileTest, WritingRefusesWhatWouldBreakTheFile)
{
    put("[S]\nk=1\n");
    Profile p(file);
    std::string error;
    // Written as is, this value would end its line and open a section [T] of its own.
    EXPECT_FALSE(p.write_string("S", "k", "1\n[T]\nevil=1", &error));
    EXPECT_FALSE(error.empty());
    // Reading splits at the first =, so a key a=b would come back as key a. Likewise a ] would
    // close the section name early, and a line without a key is no entry.
    EXPECT_FALSE(p.write_string("S", "a=b", "1"));
    EXPECT_FALSE(p.write_string("S]", "k", "1"));
    EXPECT_FALSE(p.write_string("S", "", "1"));
    EXPECT_EQ(contents(), "[S]\nk=1\n");
}

TEST_F(ProfileTest, FolderThatCannotBeMadeSaysWhy)
{
    put("not a folder");
    // The parent of this path is a plain file, so the folder the write needs cannot be created.
    Profile p(file / "sub.ini");
    std::string error;
    EXPECT_FALSE(p.write_int("S", "k", 2, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(contents(), "not a folder");
}

TEST_F(ProfileTest, UnwritableFolderSaysWhyAndLosesNothing)
{
    // Permission bits do not hold root back, so the write would succeed and the test would prove
    // nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes anywhere";
    put("[S]\nk=1\n");
    // Without the write bit nothing can be created or renamed in the folder, while the file in it
    // can still be read.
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
    // Copied into strings because setenv may invalidate what getenv returned, and tested first
    // because getenv gives null for an unset variable. The environment belongs to the whole
    // process, so it is put back at the end.
    std::string old_xdg = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
    std::string old_home = getenv("HOME") ? getenv("HOME") : "";
    setenv("XDG_CONFIG_HOME", "/x/cfg", 1);
    EXPECT_EQ(config_path("tizmo_32/tizmoscr.ini"), fs::path("/x/cfg/tizmo_32/tizmoscr.ini"));
    // Set but empty counts as unset, and the path falls back to .config under HOME.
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
    // The file now says 20, but p answers from the text it read for the first get_int; c, added
    // since, is missing for the same reason.
    EXPECT_EQ(p.get_int("S", "b", 0), 2);
    EXPECT_EQ(p.get_int("S", "c", 0), 0);
    // A write starts from the file as it is now, and later reads see the result.
    ASSERT_TRUE(p.write_int("S", "d", 4));
    // a=10 shows that the write read the file again: from the old copy it would have put back a=1
    // and dropped c.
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
    // The mark stays once at the very front, the first section is changed in place rather than
    // doubled, and only the unknown [U] is appended.
    EXPECT_EQ(contents(), mark + "[S]\r\nk=8\r\n[T]\r\nj=1\r\n\r\n[U]\r\nnew=1\r\n");
    EXPECT_EQ(Profile(file).get_int("S", "k", 0), 8);

    // With nothing but the mark the file counts as empty, so no blank line comes before the new
    // section.
    put(mark);
    ASSERT_TRUE(Profile(file).write_int("S", "k", 1));
    EXPECT_EQ(contents(), mark + "[S]\nk=1\n");
}

TEST_F(ProfileTest, WritesThroughSymbolicLinks)
{
    // OK replaced the link with a plain file and left the file it named unchanged.
    fs::create_directories(dir / "dotfiles" / "cfg");
    std::ofstream(dir / "dotfiles" / "cfg" / "real.ini") << "; mine\n[S]\nk=1\n";
    // An unusual mode, so the check below can tell whether the written file kept it.
    fs::permissions(dir / "dotfiles" / "cfg" / "real.ini", fs::perms(0640));
    // A relative target counts from the folder of the link, not from the current one:
    // dotfiles/../dotfiles/cfg/real.ini.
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
    // The folder new is missing too, so it has to be made at the link's target.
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
    // Stretches the file to one byte over the limit without writing that much data.
    ASSERT_EQ(::truncate((dir / "huge.ini").c_str(), off_t(kSettingsFileLimit.bytes) + 1), 0);
    // The inner folder makes this one non-empty, so its contents can be checked after the move.
    fs::create_directories(dir / "folder.ini" / "inside");
    // The first choice of name for the moved huge.ini is taken, which forces the numbered name
    // checked below.
    std::ofstream(dir / "huge.ini.unreadable") << "taken by an earlier save";
    for (const char* name : {"fifo.ini", "zero.ini", "huge.ini", "folder.ini"}) {
        fs::path path = dir / name;
        // The body reports by its return value, 0 for success, and no status means the time ran
        // out. It checks in order: fallback with a read error, a write that succeeds and clears
        // the error, and the new value seen by a fresh Profile.
        auto status = ExitWithin(10, [&] {
            Profile p(path);
            bool ok = p.get_int("S", "k", 5) == 5 && !p.read_error().empty();
            std::string error;
            ok = ok && p.write_int("S", "k", 6, &error) && p.read_error().empty();
            return ok && Profile(path).get_int("S", "k", 0) == 6 ? 0 : 1;
        });
        ASSERT_TRUE(status.has_value()) << name << ": still reading after 10 s";
        EXPECT_EQ(*status, 0) << name;
        // symlink_status does not follow links, so for zero.ini this shows that the link itself
        // gave way to a plain file, where a link to a readable file would have been kept.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << name;
    }
    // Nothing lost: each old one kept beside the new file, a link as the link.
    EXPECT_EQ(fs::status(dir / "fifo.ini.unreadable").type(), fs::file_type::fifo);
    EXPECT_EQ(fs::read_symlink(dir / "zero.ini.unreadable"), "/dev/zero");
    // The size tells the moved file from the short text that already held the name without a
    // number.
    EXPECT_EQ(fs::file_size(dir / "huge.ini.unreadable.2"), kSettingsFileLimit.bytes + 1);
    EXPECT_TRUE(fs::is_directory(dir / "folder.ini.unreadable" / "inside"));
}

TEST_F(ProfileTest, OlderFileIsReadUntilTheFirstWriteMovesItsSettings)
{
    const fs::path older = dir / "windows" / "test.ini";
    fs::create_directories(older.parent_path());
    std::ofstream(older, std::ios::binary) << "[Settings]\r\nDelay=7\r\nZmax=50\r\n";

    // Two paths: the first is written and preferred, the second is read only while the first does
    // not exist.
    Profile profile(file, older);
    EXPECT_EQ(profile.get_int("Settings", "Delay", 10), 7);
    ASSERT_TRUE(profile.write_int("Settings", "Delay", 3));
    // Zmax was never written through this object; it came along because the first write starts
    // from the whole older text, \r\n included.
    EXPECT_EQ(contents(), "[Settings]\r\nDelay=3\r\nZmax=50\r\n");
    // The older copy stays as it was, and the new file wins from now on.
    std::ifstream in(older, std::ios::binary);
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), "[Settings]\r\nDelay=7\r\nZmax=50\r\n");
    EXPECT_EQ(Profile(file, older).get_int("Settings", "Delay", 10), 3);
    EXPECT_EQ(Profile(file, dir / "none.ini").get_int("Settings", "Zmax", 63), 50);
}

TEST_F(ProfileTest, OutOfRangeReadsAsTheFallback)
{
    // Values outside are replaced by the fallback, not clamped: 11 gives 5, not 10. Both bounds
    // belong to the range. The check follows the 32-bit wrap, so 4294967295 is -1 by then and
    // falls below 0.
    put("[S]\nlow=0\nhigh=11\nin=10\nwrapped=4294967295\nempty=\n");
    Profile p(file);
    EXPECT_EQ(p.get_int("S", "low", 5, 1, 10), 5);
    EXPECT_EQ(p.get_int("S", "high", 5, 1, 10), 5);
    EXPECT_EQ(p.get_int("S", "in", 5, 1, 10), 10);
    EXPECT_EQ(p.get_int("S", "wrapped", 5, 0, 1), 5);
    EXPECT_EQ(p.get_int("S", "empty", 5, 1, 10), 5);
    EXPECT_EQ(p.get_int("S", "missing", 5, 1, 10), 5);
}

TEST_F(ProfileTest, AllKeysOfOneSaveGoInOneWriteOrNoneAtAll)
{
    put("; mine\n[A]\nx=1\n");
    Profile p(file);
    std::string error;
    ProfileWrites bad;
    // The valid change comes first on purpose: it must not reach the file when a later one is
    // refused.
    bad.set_int("A", "x", 2).set_string("B", "y", "two\nlines");
    EXPECT_FALSE(p.write(bad, &error));
    EXPECT_NE(error.find("line break"), std::string::npos) << error;
    EXPECT_EQ(contents(), "; mine\n[A]\nx=1\n") << "a refused save writes nothing";

    ProfileWrites good;
    // Sections and keys are matched without case here too: "a" lands in [A], and the later X=4
    // overrides x=2 while the file keeps its spelling x.
    good.set_int("A", "x", 2).set_string("B", "y", "b").set_int("a", "z", -3).set_string("A", "X", "4");
    ASSERT_TRUE(p.write(good, &error)) << error;
    EXPECT_EQ(contents(), "; mine\n[A]\nx=4\nz=-3\n\n[B]\ny=b\n");
}

// Each row: the file's bytes; what Name reads as; the bytes after Name is written with
// `written`.
TEST_F(ProfileTest, EncodingsAreReadAndKept)
{
    using namespace std::string_literals;
    const std::string accents = "C:\\Anim\xC3\xA9s\\h\xC3\xA9lice.rlx"; // UTF-8
    const std::string kanji = "\xE6\xB0\xB4.rlx";                        // outside Windows-1252
    // Callers see UTF-8 whatever the file holds: the byte E9 in a Windows-1252 line reads as C3
    // A9, and a euro sign written there becomes the byte 80. In UTF-16 the pair D83D DE00 reads as
    // one character of four bytes, and a lone surrogate as the replacement character EF BF BD. The
    // s suffix keeps the zero bytes, at which a plain literal would end.
    struct Case {
        const char* what;
        std::string bytes, read, written, after;
    } cases[] = {
        {"UTF-8", "[Film]\nName=" + accents + "\n", accents, "\xE2\x82\xAC.rlx",
         "[Film]\nName=\xE2\x82\xAC.rlx\n"},
        {"Windows-1252, as Notepad's ANSI and older copies wrote it",
         "[Film]\r\nName=C:\\Anim\xE9s\\h\xE9lice.rlx\r\n[Config]\r\nOld=\xE9\r\n", accents, "\xE2\x82\xAC\xC3\xA9.rlx",
         "[Film]\r\nName=\x80\xE9.rlx\r\n[Config]\r\nOld=\xE9\r\n"},
        {"Windows-1252 file, a name it cannot hold: that line in UTF-8",
         "[Film]\nName=x\n[Config]\nOld=\xE9\n", "x", kanji, "[Film]\nName=" + kanji + "\n[Config]\nOld=\xE9\n"},
        {"the five bytes Windows-1252 leaves undefined", "[Film]\nName=\x81\x8D\x8F\x90\x9D\n",
         "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", "y", "[Film]\nName=y\n"},
        {"UTF-16 little-endian, as Notepad's Unicode",
         "\xFF\xFE[\0F\0i\0l\0m\0]\0\r\0\n\0N\0a\0m\0e\0=\0\xE9\0\r\0\n\0"s, "\xC3\xA9",
         kanji, "\xFF\xFE[\0F\0i\0l\0m\0]\0\r\0\n\0N\0a\0m\0e\0=\0\x34\x6C.\0r\0l\0x\0\r\0\n\0"s},
        {"UTF-16 big-endian", "\xFE\xFF\0[\0F\0i\0l\0m\0]\0\n\0N\0a\0m\0e\0=\xD8\x3D\xDE\x00\0\n"s,
         "\xF0\x9F\x98\x80", "a", "\xFE\xFF\0[\0F\0i\0l\0m\0]\0\n\0N\0a\0m\0e\0=\0a\0\n"s},
        {"UTF-16, a lone surrogate and an odd last byte", "\xFF\xFE[\0F\0i\0l\0m\0]\0\n\0N\0a\0m\0e\0=\0\x00\xD8\n\0X"s,
         "\xEF\xBF\xBD", "b", "\xFF\xFE[\0F\0i\0l\0m\0]\0\n\0N\0a\0m\0e\0=\0b\0\n\0\xFD\xFF\n\0"s},
        {"UTF-8 and Windows-1252 lines in one file", "[Film]\nName=" + accents + "\nOther=\xE9\n", accents, "z",
         "[Film]\nName=z\nOther=\xE9\n"},
    };
    for (const Case& c : cases) {
        put(c.bytes);
        EXPECT_EQ(Profile(file).get_string("Film", "Name", "?"), c.read) << c.what;
        // A new object, so the write is its first use and has to find out the encoding by itself.
        Profile p(file);
        std::string error;
        ASSERT_TRUE(p.write_string("Film", "Name", c.written, &error)) << c.what << ": " << error;
        EXPECT_EQ(contents(), c.after) << c.what;
        EXPECT_EQ(Profile(file).get_string("Film", "Name", "?"), c.written) << c.what;
    }
    // Other lines keep their values too.
    put("[Film]\nName=x\n[Config]\nOld=\xE9\n");
    EXPECT_EQ(Profile(file).get_string("Config", "Old", "?"), "\xC3\xA9");
}

TEST_F(ProfileTest, TemporaryFilesOfKilledSavesGoWithTheNextSave)
{
    put("[S]\nk=1\n");
    // One a killed writer left, one that only looks like ours, one of a writer still at work.
    std::ofstream(dir / ".test.ini.a1B2c3") << "[S]\nk=half";
    // This ending has seven characters where a1B2c3 has six, and the next file belongs to
    // other.ini; both must survive.
    std::ofstream(dir / ".test.ini.notours") << "kept";
    std::ofstream(dir / ".other.ini.a1B2c3") << "kept";
    AtomicFileWriter busy(file);
    std::string error;
    ASSERT_TRUE(busy.open(&error)) << error;
    // Opening a writer is enough to clear the leftover; it does not wait for a commit.
    EXPECT_FALSE(fs::exists(dir / ".test.ini.a1B2c3"));

    // This save meets the temporary file of busy, whose name has the same form as a leftover, and
    // must leave it alone because its writer still lives.
    ASSERT_TRUE(Profile(file).write_int("S", "k", 2, &error)) << error;
    std::vector<std::string> names, busy_temp;
    // Splits the folder by name: temporary files of test.ini go to busy_temp, the others to names.
    // Directory order is unspecified, hence the sort.
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        (is_atomic_temporary_name(name, "test.ini") ? busy_temp : names).push_back(name);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".other.ini.a1B2c3", ".test.ini.notours", "test.ini"}));
    ASSERT_EQ(busy_temp.size(), 1u) << "the busy writer's file stays";
    // The busy writer still commits, and the last commit wins.
    ASSERT_TRUE(busy.write("[S]\nk=3\n", 8, &error) && busy.commit(&error)) << error;
    EXPECT_EQ(contents(), "[S]\nk=3\n");
    EXPECT_FALSE(fs::exists(dir / busy_temp[0]));
    // Abandoned, the old file stays as it was.
    {
        // Goes out of scope without a commit, which must remove its temporary file; the count of 3
        // below is the two kept files and test.ini.
        AtomicFileWriter dropped(file);
        ASSERT_TRUE(dropped.open(&error) && dropped.write("x", 1, &error)) << error;
    }
    EXPECT_EQ(contents(), "[S]\nk=3\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);
}

namespace {

// A set of four keys in two sections, each value telling the set's number n.
ProfileWrites Set(int n)
{
    ProfileWrites w;
    // Every value can be worked out from n alone: set 5 has n=5, s="set 5" and m=-5, so values
    // from two saves cannot pass for one set.
    w.set_int("A", "n", n).set_string("B", "s", "set " + std::to_string(n)).set_int("A", "m", -n);
    // The length runs from 0 to 1800: n=3 gives 900 characters, n=7 none. A short file after a
    // long one would show a leftover tail.
    w.set_string("C", "t", std::string(size_t(n % 7) * 300, 'x')); // a file of changing length
    return w;
}

// Takes n from the file, works out what the other values must be and compares; "" means whole,
// otherwise the text names the mismatch.
std::string WholeSet(const fs::path& file)
{
    if (!fs::exists(file))
        return "";
    // One object for all keys, so they come from one reading of the file even if another process
    // saves meanwhile.
    Profile p(file);
    int n = p.get_int("A", "n", 0);
    // Saves count from 1, so 0 means that no set was written yet. The [Keep] entry must be there
    // in either case, since no save touches it.
    if (n == 0 && p.get_string("B", "s", "") == "" && p.get_string("Keep", "me", "") == "yes")
        return ""; // the file before the first save
    if (p.get_int("A", "m", 0) != -n || p.get_string("B", "s", "") != "set " + std::to_string(n) ||
        p.get_string("C", "t", "") != std::string(size_t(n % 7) * 300, 'x') || p.get_string("Keep", "me", "") != "yes")
        return "not one whole set: n=" + std::to_string(n) + ", s=" + p.get_string("B", "s", "");
    return "";
}

} // namespace

TEST_F(ProfileTest, AKillDuringASaveLeavesAllOldOrAllNewValues)
{
    put("[Keep]\nme=yes\n");
    // Each call makes a new Profile, so each save reads the file the previous one left. The
    // numbers go up by 1000000 per kill and reach 100000001 after 100, well within an int.
    std::string fault = KillDuringSaves(file, 100, [&](int n) { return Profile(file).write(Set(n)); },
                                        [&] { return WholeSet(file); });
    EXPECT_EQ(fault, "");
}

TEST_F(ProfileTest, TwoSavingAtOnceEachLeaveAWholeFile)
{
    put("[Keep]\nme=yes\n");
    pid_t pids[2];
    for (int i = 0; i < 2; ++i) {
        pids[i] = ::fork();
        if (pids[i] == 0) {
            // The first child writes sets 1 to 200, the second 1001 to 1200, so the number in the
            // file tells whose save it was. Both leave by _exit, since returning from the test
            // body would run TearDown and delete the folder under the other process.
            for (int n = 1; n <= 200; ++n)
                if (!Profile(file).write(Set(i * 1000 + n)))
                    ::_exit(1);
            ::_exit(0);
        }
    }
    int failures = 0;
    // Both children must have ended before the file is judged, or the last set would not be
    // settled yet.
    for (pid_t pid : pids) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Counts a child that was killed by a signal as well as one that reported a failed save.
        failures += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(WholeSet(file), "");
    int last = Profile(file).get_int("A", "n", 0);
    EXPECT_TRUE(last == 200 || last == 1200) << "the last save wins: " << last;
    // Only test.ini remains: neither process left a temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}
