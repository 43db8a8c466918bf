/*
 * Tests how command line options become settings. Every case runs against one small table that has
 * an option of each kind: number, flag, choice and text. take_setting_options removes the options
 * it knows from the argument list and returns them as section, key and value; the joined text
 * forms make those results easy to compare. One test then lays such values over a stored profile
 * and checks that they are read but do not reach the file.
 */
#include "platform/setting_options.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace platform;
using Kind = SettingOption::Kind;

namespace {

// Each row gives the kind, option name, section, key, lowest and highest number, name of the
// opposite flag, choices, placeholder for the value and help text. Fields a kind does not use are
// left zero or empty.
const SettingOptions kTable = {
    {Kind::Number, "delay", "Settings", "Delay", 0, 60, {}, {}, "N", "seconds"},
    {Kind::Flag, "shadow", "Config", "Shadow", 0, 0, "no-shadow", {}, {}, "a shadow"},
    {Kind::Choice, "front", "Config", "Front Color", 0, 0, {}, {"Emerald", "Black plastic", "Gold"}, "MATERIAL", "front"},
    {Kind::Text, "film", "Film", "Name", 0, 0, {}, {}, "FILE", "the animation"},
};

std::string join(const std::vector<std::string>& v)
{
    std::string s;
    for (const auto& a : v)
        s += (s.empty() ? "" : " ") + a;
    return s;
}

// Writes each value as section/key=value with semicolons between, so Delay set to 5 reads
// Settings/Delay=5.
std::string join(const std::vector<SettingValue>& v)
{
    std::string s;
    for (const auto& a : v)
        s += (s.empty() ? "" : ";") + a.section + "/" + a.key + "=" + a.value;
    return s;
}

} // namespace

TEST(SettingOptions, AcceptedForms)
{
    // Repeated options are all returned in order, not merged. A flag gives 1, its opposite 0. A
    // choice is stored as its index: gold is the third name, so 2, and a hyphen may stand for a
    // blank. A text option takes the next argument whatever it looks like, even --delay.
    struct Case {
        std::vector<std::string> args;
        const char* values;
        const char* rest;
    } cases[] = {
        {{}, "", ""},
        {{"--delay", "5"}, "Settings/Delay=5", ""},
        {{"--delay=0"}, "Settings/Delay=0", ""},
        {{"--delay", "60", "--delay", "3"}, "Settings/Delay=60;Settings/Delay=3", ""},
        {{"--shadow", "--no-shadow"}, "Config/Shadow=1;Config/Shadow=0", ""},
        {{"--front", "gold"}, "Config/Front Color=2", ""},
        {{"--front", "Black plastic"}, "Config/Front Color=1", ""},
        {{"--front", "black-plastic"}, "Config/Front Color=1", ""},
        {{"--front", "0"}, "Config/Front Color=0", ""},
        {{"--film", "/tmp/a b.rlx"}, "Film/Name=/tmp/a b.rlx", ""},
        {{"--film", ""}, "Film/Name=", ""},
        {{"--film", "--delay"}, "Film/Name=--delay", ""},
        // what is not in the table stays, in order
        {{"/s", "--root", "--delay", "1", "-c", "--bogus"}, "Settings/Delay=1", "/s --root -c --bogus"},
        {{"--", "-delay", "5"}, "", "-- -delay 5"},
    };
    for (const Case& c : cases) {
        // A copy, because the call removes what it takes and the messages below need the full
        // list.
        std::vector<std::string> args = c.args;
        std::string error;
        auto values = take_setting_options(args, kTable, &error);
        ASSERT_TRUE(values) << join(c.args) << ": " << error;
        EXPECT_EQ(join(*values), c.values) << join(c.args);
        // What is left over must keep its order, as other code may still read it.
        EXPECT_EQ(join(args), c.rest) << join(c.args);
    }
}

TEST(SettingOptions, RefusedValues)
{
    // The value is judged after it is taken, so -1 is reported as out of range and not as an
    // unknown option. Three choices are numbered 0 to 2, which makes 3 the first number refused. A
    // number too long for an int is refused as well, not wrapped into range.
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--delay"}, "--delay wants N"},
        {{"--delay", "61"}, "--delay wants a whole number from 0 to 60, not \"61\""},
        {{"--delay", "-1"}, "--delay wants a whole number from 0 to 60, not \"-1\""},
        {{"--delay", "5s"}, "--delay wants a whole number from 0 to 60, not \"5s\""},
        {{"--delay", ""}, "--delay wants a whole number from 0 to 60, not \"\""},
        {{"--delay", "99999999999999999999"}, "--delay wants a whole number from 0 to 60, not \"99999999999999999999\""},
        {{"--shadow=1"}, "--shadow takes no value"},
        {{"--front", "3"}, "--front wants \"Emerald\", \"Black plastic\" or \"Gold\" (or its number from 0), not \"3\""},
        {{"--front", "Silver"}, "--front wants \"Emerald\", \"Black plastic\" or \"Gold\" (or its number from 0), not \"Silver\""},
        {{"--front", ""}, "--front wants \"Emerald\", \"Black plastic\" or \"Gold\" (or its number from 0), not \"\""},
        {{"--film", "a\nb"}, "--film cannot take a line break"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // Kept to show that a refusal takes nothing, even though the option itself was recognised.
        const std::vector<std::string> before = args;
        std::string error;
        EXPECT_FALSE(take_setting_options(args, kTable, &error)) << join(c.args);
        EXPECT_EQ(error, c.error) << join(c.args);
        EXPECT_EQ(args, before) << "a refused command line is left as it was";
    }
}

TEST(SettingOptions, OverridesReadButNeverWritten)
{
    auto dir = std::filesystem::temp_directory_path() / ("setting_options_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    Profile profile(dir / "s.ini");
    // Stored before any override is set, so these are the values the file must still hold at the
    // end.
    ASSERT_TRUE(profile.write_int("Settings", "Delay", 10));
    ASSERT_TRUE(profile.write_string("Film", "Name", "stored.rlx"));
    std::vector<std::string> args = {"--delay", "3", "--film", "'quoted'"};
    // The error pointer may be null when the caller does not want the text.
    auto values = take_setting_options(args, kTable, nullptr);
    ASSERT_TRUE(values);
    profile.set_overrides(*values);
    EXPECT_EQ(profile.get_int("settings", "delay", 99), 3) << "names compare without case, as the file's";
    EXPECT_EQ(profile.get_string("Film", "Name", ""), "'quoted'") << "an option's text stands as given";
    // Neither the options nor the file name this key, so the fallback comes through.
    EXPECT_EQ(profile.get_int("Config", "Shadow", 7), 7);
    // Writes a different key while the overrides are active; the rewritten file must not pick up
    // Delay=3 from them.
    ASSERT_TRUE(profile.write_int("Settings", "Zmax", 40));
    // A new Profile has no overrides and so shows what is really on disk.
    EXPECT_EQ(Profile(dir / "s.ini").get_int("Settings", "Delay", 99), 10) << "the file keeps its own value";
    EXPECT_EQ(Profile(dir / "s.ini").get_string("Film", "Name", ""), "stored.rlx");
    std::filesystem::remove_all(dir);
}

TEST(SettingOptions, Usage)
{
    // The help text starts after 28 characters on each line. Only a number shows its range, and a
    // flag lists its opposite beside it.
    EXPECT_EQ(setting_options_usage(kTable),
              "  --delay N                 seconds (0 to 60)\n"
              "  --shadow, --no-shadow     a shadow\n"
              "  --front MATERIAL          front\n"
              "  --film FILE               the animation\n");
}

TEST(SettingOptions, LongOptionShape)
{
    // The shape is two dashes followed by a letter, so a bare --, a third dash or a digit does not
    // qualify.
    EXPECT_TRUE(is_long_option("--bogus"));
    EXPECT_TRUE(is_long_option("--Version"));
    EXPECT_FALSE(is_long_option("--"));
    EXPECT_FALSE(is_long_option("---"));
    EXPECT_FALSE(is_long_option("-c"));
    EXPECT_FALSE(is_long_option("/c"));
    EXPECT_FALSE(is_long_option("--5"));
}
