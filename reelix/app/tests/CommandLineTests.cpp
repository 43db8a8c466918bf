#include "app/CommandLine.h"

#include <gtest/gtest.h>

using namespace reelix;

TEST(CommandLine, Switches)
{
    struct Case { const char* text; ECommand command; } cases[] = {
        {"/s", ECommand::Saver},        {"/S", ECommand::Saver},     {"-s", ECommand::Saver},
        {"s", ECommand::Saver},         {"S", ECommand::Saver},      {"/c", ECommand::Configure},
        {"-C", ECommand::Configure},    {"c", ECommand::Configure},  {"", ECommand::ConfigureFree},
        {"/s ", ECommand::Invalid},     {"/c:1234", ECommand::Invalid}, {"/p 1234", ECommand::Invalid},
        {"/a", ECommand::Invalid},      {"//s", ECommand::Invalid},  {"save", ECommand::Invalid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseCommand(c.text), c.command) << '"' << c.text << '"';
}

TEST(CommandLine, HostSwitchAloneRunsTheSaver)
{
    EXPECT_EQ(ParseCommand("", true), ECommand::Saver);
    EXPECT_EQ(ParseCommand("/s", true), ECommand::Saver);
    EXPECT_EQ(ParseCommand("/x", true), ECommand::Invalid);
}

TEST(CommandLine, TextAfterTheProgramName)
{
    EXPECT_EQ(CommandText({}), "");
    EXPECT_EQ(CommandText({"/s"}), "/s");
    EXPECT_EQ(CommandText({"/c", "123"}), "/c 123");
    EXPECT_EQ(CommandText({" \t/s"}), "/s");
    EXPECT_EQ(CommandText({"/s "}), "/s ");
    EXPECT_EQ(CommandText({"", "/s"}), "/s");
}
