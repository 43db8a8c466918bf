/*
 * Checks which display backends are tried, in what order, and how the --backend switch arrives at
 * that choice. The first test hands choose_backends the two display variables as arguments, so a
 * row can stand for a desktop the test machine does not have. The second runs take_host_options,
 * which removes the switch from the argument list and leaves its value in HostOptions::backend,
 * the field the first test fills by hand.
 */
#include "platform/backend.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using Target = HostOptions::Target;

TEST(ChooseBackends, FollowsTheEnvironmentTheSwitchAndTheTarget)
{
    struct Case {
        const char* wayland_display;
        const char* display;
        const char* backend;
        Target target;
        std::vector<Backend> expected; // empty: refused with a reason
    };
    const Backend W = Backend::Wayland, X = Backend::X11;
    const Case cases[] = {
        {"wayland-1", ":0", "", Target::None, {W, X}},        // a Wayland desktop with XWayland
        {"wayland-1", nullptr, "", Target::None, {W}},
        {nullptr, ":0", "", Target::None, {X}},
        {"", ":0", "", Target::None, {X}},                     // set but empty counts as unset
        {nullptr, nullptr, "", Target::None, {}},
        {"", "", "", Target::Windowed, {}},
        {"wayland-1", ":0", "", Target::Windowed, {W, X}},     // --window follows the desktop too
        {"wayland-1", ":0", "", Target::Root, {X}},            // XScreenSaver's window is an X window
        {"wayland-1", ":0", "", Target::WindowId, {X}},
        {nullptr, nullptr, "", Target::Root, {X}},             // X11's own open says DISPLAY is unset
        {"wayland-1", ":0", "x11", Target::None, {X}},
        {nullptr, ":0", "wayland", Target::None, {W}},         // asked for: tried alone
        {nullptr, nullptr, "wayland", Target::Windowed, {W}},
        {"wayland-1", ":0", "x11", Target::Root, {X}},
        {"wayland-1", ":0", "wayland", Target::Root, {}},
        {"wayland-1", ":0", "wayland", Target::WindowId, {}},
        {"wayland-1", ":0", "mir", Target::None, {}},
    };
    for (const Case& c : cases) {
        HostOptions options;
        options.target = c.target;
        options.backend = c.backend;
        std::string error;
        std::vector<Backend> got = choose_backends(options, c.wayland_display, c.display, &error);
        // A null pointer cannot be added to a std::string, and the text keeps an unset variable
        // apart from one set to nothing.
        SCOPED_TRACE(std::string("WAYLAND_DISPLAY=") + (c.wayland_display ? c.wayland_display : "(unset)") +
                     " DISPLAY=" + (c.display ? c.display : "(unset)") + " --backend " + c.backend +
                     " target " + std::to_string(int(c.target)));
        EXPECT_EQ(got, c.expected);
        // Holds both ways: no backend means a reason, and a list of backends means no message.
        // error is new in each pass, so nothing carries over from an earlier row.
        EXPECT_EQ(got.empty(), !error.empty()) << error;
    }
}

TEST(TakeHostOptions, TakesTheBackendSwitch)
{
    std::vector<std::string> args {"--backend", "wayland", "/s", "--backend=x11"};
    std::string error;
    auto options = take_host_options(args, &error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->backend, "x11"); // the last one holds
    EXPECT_EQ(args, std::vector<std::string> {"/s"});

    // A missing value, a wrong case and an empty value are refused alike. The loop copies each
    // list because take_host_options needs one it can edit.
    for (std::vector<std::string> bad : {std::vector<std::string> {"--backend"},
                                         std::vector<std::string> {"--backend", "X11"},
                                         std::vector<std::string> {"--backend="}}) {
        EXPECT_FALSE(take_host_options(bad, &error)) << bad.size();
        EXPECT_NE(error.find("--backend"), std::string::npos) << error;
    }
}

} // namespace
} // namespace platform
