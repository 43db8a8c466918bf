/*
 * Checks how argument lists become a command, a window number and an error text. A table drives
 * ParseCommand through accepted and rejected spellings, with CommandText supplying the label for a
 * failing row. Further tests cover ParseCommand with its second argument set to true, and the
 * exact text CommandText builds.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

using namespace reelix;

TEST(CommandLine, Switches)
{
    struct Case {
        std::vector<std::string> args;
        ECommand command;
        uintptr_t window;
    } cases[] = {
        {{"/s"}, ECommand::Saver, 0},          {{"/S"}, ECommand::Saver, 0},
        {{"-s"}, ECommand::Saver, 0},          {{"s"}, ECommand::Saver, 0},
        {{"S"}, ECommand::Saver, 0},           {{"/c"}, ECommand::Configure, 0},
        {{"-C"}, ECommand::Configure, 0},      {{"c"}, ECommand::Configure, 0},
        {{}, ECommand::Configure, 0},          {{" "}, ECommand::Configure, 0},
        {{"/c:1234"}, ECommand::Configure, 1234}, {{"/c", "junk"}, ECommand::Configure, 0},
        {{"/p", "1234"}, ECommand::Preview, 1234}, {{"/l", "0x40"}, ECommand::Preview, 0x40},
        {{"/p:77"}, ECommand::Preview, 77},    {{"/a"}, ECommand::Password, 0},
        {{"/p"}, ECommand::Invalid, 0},        {{"/p", "x"}, ECommand::Invalid, 0},
        {{"//s"}, ECommand::Invalid, 0},       {{"save"}, ECommand::Invalid, 0},
        {{"x"}, ECommand::Invalid, 0},
    };
    for (const Case& c : cases) {
        const std::string text = CommandText(c.args);
        CCommand command = ParseCommand(c.args);
        EXPECT_EQ(command.command, c.command) << '"' << text << '"';
        EXPECT_EQ(command.nWindow, c.window) << '"' << text << '"';
        // The error text must be filled exactly when the command is Invalid: {"/p", "x"} needs
        // one, while {"/c", "junk"} is still Configure and must leave it empty.
        EXPECT_EQ(command.strError.empty(), c.command != ECommand::Invalid) << '"' << text << '"';
    }
}

TEST(CommandLine, HostSwitchAloneRunsTheSaver)
{
    // The flag changes two results from the table above: an empty list gives Saver instead of
    // Configure, and /c turns from Configure into Invalid.
    EXPECT_EQ(ParseCommand({}, true).command, ECommand::Saver);
    EXPECT_EQ(ParseCommand({"/s"}, true).command, ECommand::Saver);
    EXPECT_EQ(ParseCommand({"/c"}, true).command, ECommand::Invalid);
    EXPECT_EQ(ParseCommand({"/x"}, true).command, ECommand::Invalid);
}

TEST(CommandLine, TextAfterTheProgramName)
{
    EXPECT_EQ(CommandText({}), "");
    EXPECT_EQ(CommandText({"/s"}), "/s");
    EXPECT_EQ(CommandText({"/c", "123"}), "/c 123");
    // Blanks at the front go, even inside the first argument, but the trailing one in the next
    // case stays.
    EXPECT_EQ(CommandText({" \t/s"}), "/s");
    EXPECT_EQ(CommandText({"/s "}), "/s ");
    EXPECT_EQ(CommandText({"", "/s"}), "/s");
}
