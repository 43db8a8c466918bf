/*
 * Feeds argument lists to ParseCommandLine and checks the mode, window number, host target and
 * one-run settings that come back, or that the list is refused. Most tests are tables whose rows
 * are parsed independently, with a new error string for each row. A success is judged by the
 * fields of the returned command, a refusal by an empty result together with a non-empty error
 * text.
 */
#include "saver/CommandLine.h"

#include <gtest/gtest.h>

using kvsave::ParseCommandLine;
using Mode = kvsave::SaverCommand::Mode;

TEST(CommandLine, Switches)
{
    struct Case {
        std::vector<std::string> args;
        Mode mode;
        uintptr_t window;
    };
    // The rows mix both prefixes, both letter cases and three ways to give the number: as the next
    // argument, after a colon, or directly behind the letter. Decimal and 0x forms both count, so
    // "/c:0x20" expects 32.
    const Case cases[] = {
        {{}, Mode::Configure, 0},
        {{"/c"}, Mode::Configure, 0},
        {{"-C"}, Mode::Configure, 0},
        {{"/c:0x20"}, Mode::Configure, 0x20},
        {{"/c", "junk"}, Mode::Configure, 0}, // a bad parent for the dialog is ignored
        {{"/s"}, Mode::FullScreen, 0},
        {{"-S"}, Mode::FullScreen, 0},
        {{"/a"}, Mode::Password, 0},
        {{"/p", "1234"}, Mode::Preview, 1234},
        {{"/l", "0x400001"}, Mode::Preview, 0x400001},
        {{"/P:77"}, Mode::Preview, 77},
        {{"-p77"}, Mode::Preview, 77},
    };
    for (const Case& c : cases) {
        std::string error;
        auto command = ParseCommandLine(c.args, &error);
        // ASSERT leaves the test at a refused row, because the checks below dereference the
        // result.
        ASSERT_TRUE(command) << (c.args.empty() ? "(none)" : c.args[0]) << ": " << error;
        EXPECT_EQ(command->mode, c.mode) << c.args[0];
        EXPECT_EQ(command->window, c.window) << c.args[0];
    }
}

TEST(CommandLine, HostSwitches)
{
    std::string error;
    auto command = ParseCommandLine({"--window-id", "0x1e00007"}, &error);
    ASSERT_TRUE(command) << error;
    EXPECT_EQ(command->mode, Mode::Host);
    EXPECT_EQ(command->host.target, platform::HostOptions::Target::WindowId);
    EXPECT_EQ(command->host.window_id, 0x1e00007u);

    command = ParseCommandLine({"--window"}, &error);
    ASSERT_TRUE(command) << error;
    EXPECT_EQ(command->host.target, platform::HostOptions::Target::Windowed);
}

TEST(CommandLine, Errors)
{
    // A preview needs a non-zero window number, so "/l 0" is refused, while "/c junk" in the table
    // above is accepted.
    const std::vector<std::vector<std::string>> cases = {
        {"/p"}, {"/p", "window"}, {"/l", "0"}, {"/x"}, {"s"}, {"--window-id"},
        // nothing may follow a complete command line: a misspelt option is never ignored
        {"--root", "--sped", "10"}, {"--window-id", "7", "extra"}, {"/s", "--sped", "10"}, {"-sped", "10"},
        {"/p", "77", "/s"}, {"/p:77", "x"}, {"/a", "--now"}, {"/c", "--sped"}, {"/c", "12", "--sped"},
    };
    for (const auto& args : cases) {
        std::string error;
        EXPECT_FALSE(ParseCommandLine(args, &error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

TEST(CommandLine, SpeedForOneRun)
{
    struct Case {
        std::vector<std::string> args;
        const char* speed; // nullptr: refused
    };
    // Both ends of the range are probed from each side: 1 and 100 pass, 0 and 101 do not. The
    // option may stand before or after the mode switch, with a space or an equals sign.
    const Case cases[] = {
        {{"/s", "--speed", "1"}, "1"},
        {{"--speed", "100", "--root"}, "100"},
        {{"/p", "77", "--speed=42"}, "42"},
        {{"/s", "--speed", "0"}, nullptr},
        {{"/s", "--speed", "101"}, nullptr},
        {{"/s", "--speed", "fast"}, nullptr},
        {{"/s", "--speed"}, nullptr},
        {{"/c", "--speed", "5"}, nullptr}, // the dialog edits the file itself
        {{"--speed", "5"}, nullptr},       // no switch is the dialog
    };
    for (const Case& c : cases) {
        std::string error;
        auto command = ParseCommandLine(c.args, &error);
        if (!c.speed) {
            EXPECT_FALSE(command) << c.args.back();
            EXPECT_FALSE(error.empty()) << c.args.back();
            continue;
        }
        ASSERT_TRUE(command) << error;
        // The speed has to arrive as exactly one setting, with its value still text: "--speed=42"
        // gives "42".
        ASSERT_EQ(command->settings.size(), 1u);
        EXPECT_EQ(command->settings[0].key, "speed");
        EXPECT_EQ(command->settings[0].value, c.speed);
    }
}
