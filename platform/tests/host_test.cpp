/*
 * Pins how a command line becomes a window. take_host_options removes the host's own switches from
 * the arguments and returns them as HostOptions, parse_window_id reads window numbers,
 * parse_saver_switches deals with the saver's switches such as /c and /p, and host_window_spec
 * turns the options into a WindowSpec against a headless display. --root also looks at
 * XSCREENSAVER_WINDOW, state shared by the whole process, so the tests of that switch set or clear
 * it themselves.
 */
#include "platform/headless.h"
#include "platform/host.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;
using Target = HostOptions::Target;

TEST(ParseWindowId, Forms)
{
    struct Case {
        const char* text;
        // Decimal or 0x hex, digits from end to end, and from 1 to 4294967295: 0 is no id, and the
        // top stays at 32 bits even where uintptr_t is wider.
        std::optional<uintptr_t> id;
    } cases[] = {
        {"123", 123},
        {"0x7b", 0x7b},
        {"0X7B", 0x7b},
        {"0x00400001", 0x400001},
        {"0", std::nullopt},
        {"0x0", std::nullopt},
        {"0x", std::nullopt},
        {"", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"12ab", std::nullopt},
        {"0x12g", std::nullopt},
        {"4294967295", 4294967295ul},
        {"4294967296", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_window_id(c.text), c.id) << '"' << c.text << '"';
}

TEST(TakeHostOptions, Switches)
{
    // Rows with --root expect id 0, which a value inherited from the environment would change.
    unsetenv("XSCREENSAVER_WINDOW");
    struct Case {
        std::vector<std::string> args;
        bool ok;
        Target target;
        uintptr_t id;
        // What stays in args, in order: the value after --window-id goes with its switch, and
        // -window with one dash is no switch and stays, unlike -root and -window-id.
        std::vector<std::string> rest;
    } cases[] = {
        {{}, true, Target::None, 0, {}},
        {{"/s"}, true, Target::None, 0, {"/s"}},
        {{"--root"}, true, Target::Root, 0, {}},
        {{"-root", "/s"}, true, Target::Root, 0, {"/s"}},
        {{"--window-id", "0x20"}, true, Target::WindowId, 0x20, {}},
        {{"/p", "-window-id", "77", "x"}, true, Target::WindowId, 77, {"/p", "x"}},
        {{"--window"}, true, Target::Windowed, 0, {}},
        {{"--window-id"}, false, Target::None, 0, {}},
        {{"--window-id", "--root"}, false, Target::None, 0, {}},
        {{"--window-id", "zero"}, false, Target::None, 0, {}},
        {{"--root", "--window"}, true, Target::Windowed, 0, {}}, // the last one counts
        {{"-window"}, true, Target::None, 0, {"-window"}},
        {{"--Root"}, true, Target::None, 0, {"--Root"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        std::string error;
        auto options = take_host_options(args, &error);
        std::string what = c.args.empty() ? "(none)" : c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
        ASSERT_EQ(bool(options), c.ok) << what;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << what;
            // A refused line has no options to look into.
            continue;
        }
        EXPECT_EQ(options->target, c.target) << what;
        EXPECT_EQ(options->window_id, c.id) << what;
        EXPECT_EQ(args, c.rest) << what;
    }
}

TEST(TakeHostOptions, RootUsesXscreensaverWindow)
{
    std::vector<std::string> args {"--root"};
    setenv("XSCREENSAVER_WINDOW", "0x1a00007", 1);
    auto options = take_host_options(args, nullptr);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->window_id, 0x1a00007ul);

    // The call before took the switch out of args, so it has to be put back.
    args = {"-root"};
    setenv("XSCREENSAVER_WINDOW", "4242", 1);
    EXPECT_EQ(take_host_options(args, nullptr)->window_id, 4242ul);

    args = {"-root"};
    setenv("XSCREENSAVER_WINDOW", "garbage", 1);
    std::string error;
    // An unusable value fails the whole line instead of falling back to id 0, and the message
    // names the variable.
    EXPECT_FALSE(take_host_options(args, &error));
    EXPECT_NE(error.find("XSCREENSAVER_WINDOW"), std::string::npos);
    unsetenv("XSCREENSAVER_WINDOW");
}

TEST(SaverSwitches, RefusedLines)
{
    // A preview without a usable window, and anything that is no switch, end the saver.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>> {
             {"/p"}, {"/l", "x"}, {"/p:0"}, {"/p", "-1"}, {"/x"}, {"s"}, {"/"}, {"save"}, {"--c"}}) {
        std::string error;
        EXPECT_FALSE(parse_saver_switches(args, &error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
    auto c = parse_saver_switches({"/c:0x1a2b"}, nullptr);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->mode, SaverSwitches::Mode::Configure);
    EXPECT_EQ(c->window, 0x1a2bu);
    // No arguments give Configure too, the mode of /c:0x1a2b above, but with window 0.
    auto none = parse_saver_switches({}, nullptr);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->mode, SaverSwitches::Mode::Configure);
    EXPECT_EQ(none->window, 0u);
}

TEST(HostWindowSpec, TargetsBecomeWindowKinds)
{
    HeadlessDisplay display({800, 600});
    WindowSpec fallback;
    fallback.kind = WindowKind::FullScreen;
    fallback.title = "t";

    EXPECT_EQ(host_window_spec({}, display, fallback).kind, WindowKind::FullScreen);

    WindowSpec child = host_window_spec({Target::WindowId, 99, {}}, display, fallback);
    EXPECT_EQ(child.kind, WindowKind::Child);
    EXPECT_EQ(child.parent, 99ul);
    EXPECT_EQ(child.title, "t");

    // With id 0 the parent is the display's root window and the size is the display's; the call
    // with id 5 below shows that a given id wins over the root.
    WindowSpec root = host_window_spec({Target::Root, 0, {}}, display, fallback);
    EXPECT_EQ(root.kind, WindowKind::Child);
    EXPECT_EQ(root.parent, display.root_window());
    EXPECT_EQ(root.size, (Size {800, 600}));

    EXPECT_EQ(host_window_spec({Target::Root, 5, {}}, display, fallback).parent, 5ul);
    EXPECT_EQ(host_window_spec({Target::Windowed, 0, {}}, display, fallback).kind, WindowKind::Normal);
}
