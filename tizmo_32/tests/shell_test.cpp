/*
 * Tests for the screen saver's command line, settings file, configuration dialog, idle clock,
 * input handling and drawing, run against headless displays so that no real screen is needed.
 * Settings tests build on ConfigHome, which points XDG_CONFIG_HOME at a temporary folder before
 * SettingsProfile() is asked for its file. Clock and input tests use CountingApp, whose tick count
 * is advanced by hand and whose window counts pictures instead of drawing them. Drawing tests fix
 * the seed, figure or tile through overrides before InitMainWindow, call NewPicture directly and
 * then read the pixels of the headless window. Events are injected into a window and take effect
 * when the display's loop is pumped or while a picture is being drawn.
 */
#include "shell/Program.h"
#include "shell/Resources.h"
#include "shell/Settings.h"
#include "shell/TizmoSavWnd.h"

#include "kill_during_save.h"
#include "platform/headless.h"
#include "platform/png.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using namespace tizmo;

// Each test gets its own settings folder.
class ConfigHome : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the generated name back over the X's, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/tizmo_shell_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_home = pattern;
        // The last argument 1 replaces a value that is already set; without it a user's own
        // XDG_CONFIG_HOME would stay in force and the tests would write to the real settings.
        setenv("XDG_CONFIG_HOME", m_home.c_str(), 1);
    }
    void TearDown() override
    {
        // The error_code overloads do not throw, so a folder that is absent or cannot be changed
        // does not turn the cleanup into a test failure. Access is given back before the removal,
        // because the entries of a folder without write permission cannot be deleted.
        std::error_code ec;
        fs::permissions(m_home, fs::perms::owner_all, ec);
        fs::permissions(m_home / "tizmo_32", fs::perms::owner_all, ec);
        fs::remove_all(m_home, ec);
    }
    // Must match the path that SettingsProfile() builds from XDG_CONFIG_HOME;
    // MissingFileGivesTheDefaults compares the two.
    fs::path ini() const { return m_home / "tizmo_32" / "tizmoscr.ini"; }
    void write_ini(const std::string& text)
    {
        // An ofstream creates a file but not its folder, so the folder has to come first.
        fs::create_directories(ini().parent_path());
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the code under test reads it.
        std::ofstream(ini()) << text;
    }
    std::string read_ini() const
    {
        std::ifstream in(ini());
        // A file that cannot be opened gives an empty string, not an error.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path m_home;
};

TEST(Switches, UnknownOnesEndAtOnce)
{
    // Refused before any display is opened: exit 2, or 0 for the password change.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>> {
             {"/x"}, {"c"}, {"/p"}, {"/p", "nowindow"}, {"/l:0"}, {"save"}})
        EXPECT_EQ(RunProgram(args), 2) << args[0];
    EXPECT_EQ(RunProgram({"/a"}), 0);
}

TEST(Switches, HelpNamesTheSwitchesAndTheSettingsFile)
{
    std::string usage = kUsage;
    for (const char* word : {"/c", "--root", "--window-id", "--window", "--render", "tizmo_32/tizmoscr.ini", "Delay"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    EXPECT_EQ(RunProgram({"--help"}), 0);
}

TEST(DialogSave, ClampsSwapsAndParsesLikeTheEditsRead)
{
    // Texts first, expected numbers after. Parsing skips leading blanks, accepts a sign and stops
    // at the first character that does not fit, so " 12abc" gives 12 and "1e3" gives 1, while text
    // without a number gives 0. Numbers too large for an int saturate. Depths are limited to
    // 0..256 and then ordered: "10" and "40" come back as Zmax 40 and Zmin 10.
    struct Case {
        const char *delay, *zmax, *zmin;
        int Delay, Zmax, Zmin;
    } cases[] = {
        {"10", "300", "-5", 10, 256, 0},
        {"10", "10", "40", 10, 40, 10},
        {"abc", "63", "0", 0, 63, 0},
        {"-7", "20", "20", 0, 20, 20},
        {" 12abc", "+5x", "1e3", 12, 5, 1},
        {"99999999999999", "99999999999", "-99999999999", INT_MAX, 256, 0},
        {"", "", "", 0, 0, 0},
    };
    for (const auto& c : cases) {
        TizmoSettings s = SettingsFromDialog(c.delay, c.zmax, c.zmin, true);
        EXPECT_EQ(s.Delay, c.Delay) << c.delay;
        EXPECT_EQ(s.Zmax, c.Zmax) << c.zmax;
        EXPECT_EQ(s.Zmin, c.Zmin) << c.zmin;
    }
    // The check box state arrives as a bool and is stored as 0 or 1, the form the file uses.
    EXPECT_EQ(SettingsFromDialog("1", "2", "3", false).Name, 0);
    EXPECT_EQ(SettingsFromDialog("1", "2", "3", true).Name, 1);
}

TEST_F(ConfigHome, MissingFileGivesTheDefaults)
{
    TizmoSettings s = ReadSettings(SettingsProfile());
    EXPECT_EQ(s.Delay, 10);
    EXPECT_EQ(s.Zmax, 63);
    EXPECT_EQ(s.Zmin, 0);
    EXPECT_EQ(s.Name, 1);
    EXPECT_EQ(SettingsProfile().file(), ini());
}

TEST_F(ConfigHome, GarbageReadsAsTheDialogWouldStoreItAndOutOfRangeAsTheDefaults)
{
    // Negative numbers and text become 0, as they do in the dialog, and a nonzero Name counts as
    // 1.
    write_ini("[Settings]\nDelay=-30\nZmax=junk\nZmin=-2147483648\nName=7\n");
    TizmoSettings s = ReadSettings(SettingsProfile());
    EXPECT_EQ(s.Delay, 0); // never "wait forever"
    EXPECT_EQ(s.Zmax, 0);
    EXPECT_EQ(s.Zmin, 0);
    EXPECT_EQ(s.Name, 1);
    // Reading differs from the dialog above the range: Zmax 257 falls back to the default 63 and
    // is not clamped to 256. Zmin 256 is still in range, and it stays above Zmax, since reading
    // does not swap the two.
    write_ini("[Settings]\nZmax=257\nZmin=256\nName=0\n");
    s = ReadSettings(SettingsProfile());
    EXPECT_EQ(s.Zmax, 63);
    EXPECT_EQ(s.Zmin, 256);
    EXPECT_EQ(s.Name, 0);
}

TEST_F(ConfigHome, DialogShowsTheFileAndOkWritesTheFourKeys)
{
    // The foreign section comes first so that the last check can show that saving leaves other
    // sections in place.
    write_ini("[Other]\nKeep=1\n[Settings]\nDelay=5\nZmax=70\nZmin=3\nName=0\n");
    TScrnSavDlg dialog(ConfigureTemplate());
    dialog.init();
    EXPECT_EQ(dialog.text(kIdDelay), "5");
    EXPECT_EQ(dialog.text(kIdZmax), "70");
    EXPECT_EQ(dialog.text(kIdZmin), "3");
    EXPECT_FALSE(dialog.checked(kIdShowName));
    // The depths are typed in the wrong order on purpose: OK has to store them swapped, as Zmax 40
    // and Zmin 10. Delay is left alone and must come back as the 5 read from the file.
    dialog.type_text(kIdZmax, "10");
    dialog.type_text(kIdZmin, "40");
    dialog.click(kIdShowName);
    dialog.click(platform::kIdOk);
    EXPECT_TRUE(dialog.ended());
    EXPECT_EQ(dialog.result(), platform::kIdOk);
    TizmoSettings s = ReadSettings(SettingsProfile());
    EXPECT_EQ(s.Delay, 5);
    EXPECT_EQ(s.Zmax, 40);
    EXPECT_EQ(s.Zmin, 10);
    EXPECT_EQ(s.Name, 1);
    EXPECT_EQ(platform::Profile(ini()).get_int("Other", "Keep", 0), 1);
}

TEST_F(ConfigHome, OkKeepsTheCaptionSettingThroughCheckBox105)
{
    TScrnSavDlg dialog(ConfigureTemplate());
    // The template is searched for the control itself, because a box of another kind could still
    // answer checked() but would not be the check box the user expects.
    const platform::ControlTemplate* box = dialog.find_control(kIdShowName);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->kind, platform::ControlKind::CheckBox);
    dialog.init(); // no file: Name 1
    EXPECT_TRUE(dialog.checked(kIdShowName));
    dialog.click(platform::kIdOk);
    EXPECT_EQ(ReadSettings(SettingsProfile()).Name, 1);
}

TEST_F(ConfigHome, CancelLeavesTheFileUntouched)
{
    // The first half cancels with no file present, which must not create one; the second half
    // compares the whole text, so even a rewrite with equal values in another layout would fail.
    TScrnSavDlg dialog(ConfigureTemplate());
    dialog.init();
    dialog.type_text(kIdDelay, "99");
    dialog.click(platform::kIdCancel);
    EXPECT_TRUE(dialog.ended());
    EXPECT_FALSE(fs::exists(ini()));
    write_ini("[Settings]\nDelay=3\n");
    TScrnSavDlg again(ConfigureTemplate());
    again.init();
    again.click(platform::kIdCancel);
    EXPECT_EQ(read_ini(), "[Settings]\nDelay=3\n");
}

TEST_F(ConfigHome, AKillDuringOkLeavesAllOldOrAllNewValues)
{
    // OK of the dialog, killed at random moments; Delay tells the set, the rest alternates.
    auto save = [&](int n) {
        // Save number n writes a set that can be recognised from the parity of Delay: 7 goes with
        // 200, 20 and a ticked box, 8 with 100, 10 and a cleared one.
        TScrnSavDlg dialog(ConfigureTemplate());
        dialog.init();
        dialog.type_text(kIdDelay, std::to_string(n));
        dialog.type_text(kIdZmax, n % 2 ? "200" : "100");
        dialog.type_text(kIdZmin, n % 2 ? "20" : "10");
        // A click toggles the box, and the dialog starts from whatever the previous save left in
        // the file, so it is clicked only when its state differs from the wanted one.
        if (dialog.checked(kIdShowName) != (n % 2 == 1))
            dialog.click(kIdShowName);
        dialog.click(platform::kIdOk);
        return dialog.ended() && dialog.result() == platform::kIdOk;
    };
    auto whole = [&]() -> std::string {
        // A kill may come before the first save has produced a file, so a missing file counts as
        // whole.
        if (!fs::exists(ini()))
            return "";
        TizmoSettings s = ReadSettings(SettingsProfile());
        // Only the parity of Delay is needed to know the other three values. A file with Delay 7
        // and Zmax 100 would mix two saves and is reported with its text.
        bool odd = s.Delay % 2;
        bool same = s.Zmax == (odd ? 200 : 100) && s.Zmin == (odd ? 20 : 10) && s.Name == (odd ? 1 : 0);
        return same ? "" : "values of two saves: " + read_ini();
    };
    EXPECT_EQ(KillDuringSaves(ini(), 100, save, whole), "");
}

TEST_F(ConfigHome, UnwritableFolderIsReportedNotCrashed)
{
    // A file where the settings folder should be stops even root.
    std::ofstream(m_home / "tizmo_32") << "not a folder";
    unsetenv("DISPLAY"); // the message goes to stderr only, no box waits for a click
    TScrnSavDlg dialog(ConfigureTemplate());
    dialog.init();
    // Reading under a path that is blocked by a plain file gives the default delay, so the dialog
    // still opens.
    EXPECT_EQ(dialog.text(kIdDelay), "10");
    dialog.click(platform::kIdOk);
    EXPECT_FALSE(dialog.ended()); // the choice stays on screen; Cancel still leaves
    EXPECT_TRUE(dialog.save_failed());
}

TEST(Credits, TemplateHasTheQuotedLines)
{
    platform::DialogTemplate t = CreditsTemplate();
    EXPECT_EQ(t.caption, "Credits");
    EXPECT_FALSE(t.system_menu);
    // Stops the test here if the count is wrong, since the lines below index the controls: the
    // button is first, the text second.
    ASSERT_EQ(t.controls.size(), 2u);
    EXPECT_EQ(t.controls[0].kind, platform::ControlKind::DefPushButton);
    const std::string& text = t.controls[1].text;
    for (const char* line : {"1995", "32-bit version", "\n\nForward comments to:\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

// The generic window and clock, with a window that counts its pictures.
class CountingWindow : public TScrnSavWindow {
public:
    using TScrnSavWindow::TScrnSavWindow;
    // Overrides the drawing with a count, so the clock tests see exactly how often IdleAction
    // asked for a picture.
    void NewPicture() override { ++pictures; }
    int pictures = 0;
};

class CountingApp : public TScrnSavApp {
public:
    // Time moves only when a test changes now. The lambda holds a pointer to this object, so the
    // app must stay where it was constructed.
    CountingApp() : TScrnSavApp("test") { Ticks = [this] { return now; }; }
    std::unique_ptr<TScrnSavWindow> CreateSaverWindow(platform::Display& display) override
    {
        return std::make_unique<CountingWindow>(*this, display, "test");
    }
    // Valid only after InitMainWindow has created the window; the static_cast relies on
    // CreateSaverWindow returning a CountingWindow.
    CountingWindow& window() { return static_cast<CountingWindow&>(*SaverWindow); }
    // The value lies 7296 below 2^32, so adding 10000 gives 2704. Elapsed time must therefore come
    // from unsigned subtraction, not from comparing two tick values.
    uint32_t now = 4294960000u; // the tick count wraps during the test
};

class Saver : public testing::Test {
protected:
    void SetUp() override
    {
        // The pointer is placed before the window is made, because StartPos is expected to be this
        // position without any mouse event having been sent.
        display.set_pointer_position({100, 100});
        std::string error;
        platform::WindowSpec window_spec;
        ASSERT_TRUE(app.InitMainWindow(display, window_spec, &error)) << error;
    }
    // Delivers one event and runs the loop once, so its effect on Running can be checked right
    // after the call.
    void send(platform::Event e)
    {
        auto* window = dynamic_cast<platform::HeadlessWindow*>(app.SaverWindow->window());
        window->inject(e);
        display.loop().pump();
    }
    static platform::Event event(platform::EventType type)
    {
        platform::Event e;
        e.type = type;
        return e;
    }
    static platform::Event move(int x, int y)
    {
        platform::Event e = event(platform::EventType::MouseMove);
        // Both positions are set alike, so the tests do not depend on which of them is compared
        // with StartPos.
        e.position = e.screen_position = {x, y};
        return e;
    }
    // Declared before app so that it is destroyed after it: the app's window belongs to this
    // display.
    platform::HeadlessDisplay display {{320, 200}};
    CountingApp app;
};

TEST_F(Saver, MouseMoveEndsItOnlyOffTheStartPosition)
{
    EXPECT_EQ(app.SaverWindow->StartPos, (platform::Point {100, 100}));
    send(move(100, 100));
    EXPECT_EQ(app.SaverWindow->Running, 1);
    send(move(101, 100));
    EXPECT_EQ(app.SaverWindow->Running, 0);
}

TEST_F(Saver, MouseMoveOnePixelUpEndsIt)
{
    send(move(100, 99));
    EXPECT_EQ(app.SaverWindow->Running, 0);
}

TEST(SaverInput, EveryButtonKeyAndDeactivationEndsIt)
{
    std::vector<platform::Event> inputs;
    for (int button : {1, 2, 3}) {
        platform::Event e;
        e.type = platform::EventType::ButtonDown;
        e.button = button;
        inputs.push_back(e);
    }
    platform::Event key;
    key.type = platform::EventType::KeyDown;
    key.key = 'a';
    inputs.push_back(key);
    // push_back stored a copy, so the event can be reused: the plain 'a' stays in the list and Alt
    // is added as a second key press.
    key.key = platform::key::AltLeft;
    key.alt = true;
    inputs.push_back(key);
    platform::Event away;
    away.type = platform::EventType::Deactivate;
    inputs.push_back(away);
    platform::Event monitors;
    monitors.type = platform::EventType::MonitorsChanged;
    inputs.push_back(monitors);
    for (const auto& e : inputs) {
        // Each input needs a fresh display and app, since the one before has already ended its
        // run.
        platform::HeadlessDisplay display({200, 100});
        CountingApp app;
        std::string error;
        ASSERT_TRUE(app.InitMainWindow(display, {}, &error)) << error;
        dynamic_cast<platform::HeadlessWindow*>(app.SaverWindow->window())->inject(e);
        display.loop().pump();
        // Running drops during the first pump; the loop is asked for its quitting state only after
        // a second one, which lets the closing of the window go through.
        EXPECT_EQ(app.SaverWindow->Running, 0) << static_cast<int>(e.type) << " " << e.button;
        display.loop().pump();
        EXPECT_TRUE(display.loop().quitting());
    }
}

TEST_F(Saver, ScreenSaveCommandChangesNothing)
{
    EXPECT_TRUE(app.SaverWindow->SysCommand(kScScreenSave));
    // Windows uses the low four bits of a system command internally, so the command has to be
    // recognised with them set as well. The return value true means the command was handled and
    // goes no further.
    EXPECT_TRUE(app.SaverWindow->SysCommand(kScScreenSave | 0x2));
    EXPECT_FALSE(app.SaverWindow->SysCommand(0xF060)); // SC_CLOSE takes the default way
    EXPECT_EQ(app.SaverWindow->Running, 1);
    EXPECT_FALSE(display.loop().quitting());
}

TEST_F(Saver, QuitClosesTheWindowThroughTheLoop)
{
    app.SaverWindow->Quit();
    // Running is cleared inside Quit itself, while the loop learns of the end only when it is
    // pumped.
    EXPECT_EQ(app.SaverWindow->Running, 0);
    display.loop().pump();
    EXPECT_TRUE(display.loop().quitting());
}

TEST_F(Saver, FirstPictureStrictlyAfterDelaySeconds)
{
    app.Delay = 10;
    app.LastTick = app.now;
    // The limit is exclusive: 10000 ms elapsed is not yet more than 10 seconds, so the wish is 1
    // ms. At 10001 ms the picture is drawn, LastTick moves to now and the next wish is 10000 + 1.
    // After another 4000 ms, 6001 remain. The tick count wraps in the first step.
    app.now += 10000;
    EXPECT_EQ(app.IdleAction(), 1); // due in one more millisecond: the loop sleeps until then
    EXPECT_EQ(app.window().pictures, 0);
    app.now += 1;
    int wish = app.IdleAction();
    EXPECT_EQ(app.window().pictures, 1);
    EXPECT_EQ(app.LastTick, app.now);
    EXPECT_EQ(wish, 10001);
    app.now += 4000;
    EXPECT_EQ(app.IdleAction(), 6001);
    EXPECT_EQ(app.window().pictures, 1);
}

TEST_F(Saver, DelayZeroDrawsBackToBack)
{
    app.Delay = 0;
    for (int i = 0; i < 5; ++i) {
        // With a delay of 0 a single elapsed millisecond is already more than the delay, so five
        // steps give five pictures.
        app.now += 1;
        app.IdleAction();
    }
    EXPECT_EQ(app.window().pictures, 5);
}

TEST_F(Saver, HugeDelayNeverOverflows)
{
    // In milliseconds this delay is 2147483647000, far beyond 32 bits, so even 4000000000 elapsed
    // milliseconds fall short of it. The wish returned is capped at 60000 instead of the true
    // remainder.
    app.Delay = INT_MAX;
    app.LastTick = app.now;
    app.now += 4000000000u;
    EXPECT_EQ(app.IdleAction(), 60000);
    EXPECT_EQ(app.window().pictures, 0);
}

TEST_F(Saver, ConfigModeIdlesWithoutPictures)
{
    app.ConfigMode = 1;
    // Delay 0 and five elapsed seconds would make a picture due at once, so only ConfigMode can be
    // what holds it back.
    app.Delay = 0;
    app.now += 5000;
    EXPECT_EQ(app.IdleAction(), platform::Loop::kNoIdleWish);
    EXPECT_EQ(app.window().pictures, 0);
}

TEST(HostWindow, ChildWindowIgnoresInput)
{
    platform::HeadlessDisplay display({200, 100});
    CountingApp app;
    platform::WindowSpec window_spec;
    // The Child kind is what makes the difference: the same key and button end a run in the
    // default kind of window, as SaverInput shows.
    window_spec.kind = platform::WindowKind::Child;
    window_spec.parent = 42;
    std::string error;
    ASSERT_TRUE(app.InitMainWindow(display, window_spec, &error)) << error;
    auto* window = dynamic_cast<platform::HeadlessWindow*>(app.SaverWindow->window());
    platform::Event key;
    key.type = platform::EventType::KeyDown;
    window->inject(key);
    platform::Event click;
    click.type = platform::EventType::ButtonDown;
    click.button = 1;
    window->inject(click);
    display.loop().pump();
    EXPECT_EQ(app.SaverWindow->Running, 1);
}

// The stereogram window on a small headless screen.
class Stereogram : public ConfigHome {
protected:
    std::unique_ptr<TMyScrnSavApp> make(int name, int figure, int tile)
    {
        auto app = std::make_unique<TMyScrnSavApp>();
        // Settings and overrides have to be in place before InitMainWindow, which already paints
        // the waiting text.
        app->settings = TizmoSettings {10, 63, 0, name};
        app->overrides.seed = 1;
        app->overrides.figure = figure;
        app->overrides.tile = tile;
        std::string error;
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_TRUE(app->InitMainWindow(display, {}, &error)) << error;
        return app;
    }
    static const platform::Image& contents(TScrnSavApp& app)
    {
        // Returns a reference to the window's own image, so a caller that wants to keep a picture
        // has to copy it.
        return dynamic_cast<platform::HeadlessWindow*>(app.SaverWindow->window())->contents();
    }
    platform::HeadlessDisplay display {{400, 300}};
};

TEST_F(Stereogram, WaitingTextIsYellowOnBlack)
{
    auto app = make(1, 0, 1);
    const platform::Image& image = contents(*app);
    int yellow = 0, other = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Yellow has no blue part, so any blue counts as foreign. Darker yellows such as
            // 0x808000 pass in the rows down to 40, where the text stands; below that only black
            // is accepted.
            uint32_t c = image.row32(y)[x] & 0xffffff;
            if (c == 0xffff00)
                ++yellow;
            else if ((c & 0xff) != 0 || (y > 40 && c != 0))
                ++other;
        }
    EXPECT_GT(yellow, 50);
    EXPECT_EQ(other, 0);
}

TEST_F(Stereogram, FlatPlaneWithoutNameIsThePlainTiling)
{
    auto app = make(0, 0, 3);
    app->SaverWindow->NewPicture();
    std::string error;
    // Tile override 3 corresponds to resource 1003. With figure 0 the plane is flat, so the 100 by
    // 100 tile simply repeats: screen pixel (250, 130) must show tile pixel (50, 30).
    IndexedImage tile = *load_tile(1003, &error);
    const platform::Image& image = contents(*app);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            ASSERT_EQ(image.row32(y)[x] & 0xffffff, tile.palette[tile.row(y % 100)[x % 100]]) << x << "," << y;
}

TEST_F(Stereogram, CaptionSitsInTheBottomLeftCorner)
{
    auto with = make(1, 0, 3);
    with->SaverWindow->NewPicture();
    // A copy, compared with a second app that differs only in its Name setting, so each differing
    // pixel comes from the caption.
    platform::Image a = contents(*with);
    auto without = make(0, 0, 3);
    without->SaverWindow->NewPicture();
    const platform::Image& b = contents(*without);
    int cyan = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            uint32_t ca = a.row32(y)[x] & 0xffffff, cb = b.row32(y)[x] & 0xffffff;
            if (ca == cb)
                continue;
            // Differing pixels of any colour must lie in the bottom 22 rows and at least 12 from
            // the left; only the cyan ones are counted as text.
            ASSERT_GE(y, 300 - 22) << x;
            ASSERT_GE(x, 12) << y;
            cyan += ca == 0x00ffff;
        }
    EXPECT_GT(cyan, 20);
}

TEST_F(Stereogram, KeyPressStopsThePictureAfterOneBand)
{
    auto app = make(1, 10, 1);
    auto* window = dynamic_cast<platform::HeadlessWindow*>(app->SaverWindow->window());
    platform::Event key;
    key.type = platform::EventType::KeyDown;
    // The loop is not pumped here, so NewPicture has to notice the key on its own while it draws.
    window->inject(key);
    int blits = window->blit_count();
    app->SaverWindow->NewPicture();
    EXPECT_EQ(app->SaverWindow->Running, 0);
    // One band's progress display and the final picture: the canvas, then its rows with the caption.
    EXPECT_EQ(window->blit_count() - blits, 3);
}

// Two monitors of different sizes: a stereogram on each, sized to it, with its own figure
// or tile and its caption in its own bottom-left corner; a key stops them all.
class TwoMonitors : public ConfigHome {
protected:
    void SetUp() override
    {
        // This override hides the base version, which has to be called to set up the settings
        // folder.
        ConfigHome::SetUp();
        // The right-hand monitor is listed first on purpose: view 0 is nevertheless expected to be
        // the 400x300 one at the left edge.
        display.set_monitors({{400, 0, 300, 200}, {0, 0, 400, 300}});
        app.settings = TizmoSettings {10, 63, 0, 1};
        app.overrides.seed = 7;
        std::string error;
        ASSERT_TRUE(app.InitMainWindow(display, {}, &error)) << error;
        ASSERT_EQ(display.windows().size(), 3u); // the full-screen window and its two views
    }
    // Window 0 is the full-screen one, so view i is window i + 1.
    const platform::Image& view(int i) { return display.windows()[size_t(i) + 1]->contents(); }
    // Reads pixels without a bounds check, so the rectangle has to lie inside the image.
    static int cyan(const platform::Image& image, platform::Rect r)
    {
        int n = 0;
        for (int y = r.y; y < r.bottom(); ++y)
            for (int x = r.x; x < r.right(); ++x)
                n += (image.row32(y)[x] & 0xffffff) == 0x00ffff;
        return n;
    }
    platform::HeadlessDisplay display {{700, 300}};
    TMyScrnSavApp app;
};

TEST_F(TwoMonitors, EachGetsItsOwnPictureAndCaption)
{
    EXPECT_EQ(view(0).width(), 400);
    EXPECT_EQ(view(0).height(), 300);
    EXPECT_EQ(view(1).width(), 300);
    EXPECT_EQ(view(1).height(), 200);
    app.SaverWindow->NewPicture();
    for (int i = 0; i < 2; ++i) {
        const platform::Image& image = view(i);
        const int H = image.height();
        // The caption is looked for relative to each view's own height: from row 278 in the first
        // and row 178 in the second. No cyan may appear above it.
        EXPECT_GT(cyan(image, {12, H - 22, 250, 22}), 20) << "view " << i;
        EXPECT_EQ(cyan(image, {0, 0, image.width(), H - 22}), 0) << "view " << i;
    }
    int same = 0;
    // Compares an area that both views contain and that ends above both captions. Less than half
    // of its 45000 pixels may agree, which two copies of one picture would exceed.
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 300; ++x)
            same += view(0).row32(y)[x] == view(1).row32(y)[x];
    EXPECT_LT(same, 300 * 150 / 2);
}

TEST_F(TwoMonitors, AKeyStopsThePicturesOnTheFirstView)
{
    // Kept as a copy, while after refers to the live image; a reference here would compare the
    // view with itself.
    const platform::Image before = view(1);
    platform::Event key;
    key.type = platform::EventType::KeyDown;
    display.windows()[0]->inject(key);
    app.SaverWindow->NewPicture();
    EXPECT_EQ(app.SaverWindow->Running, 0);
    const platform::Image& after = view(1);
    for (int y = 0; y < after.height(); ++y)
        ASSERT_TRUE(std::equal(after.row32(y), after.row32(y) + after.width(), before.row32(y))) << y;
}

// XScreenSaver runs one copy per monitor: copies on one display never show one tile at
// once, while a given seed draws what it always draws.
TEST_F(ConfigHome, CopiesOnOneDisplayShowTilesOfTheirOwn)
{
    // Figure and tile are not overridden, so the choice is left to the app, and the optional seed
    // decides whether it is repeatable.
    auto copy = [](platform::HeadlessDisplay& display, std::optional<uint32_t> seed) {
        auto app = std::make_unique<TMyScrnSavApp>();
        app->settings = TizmoSettings {10, 63, 0, 0};
        app->overrides.seed = seed;
        std::string error;
        EXPECT_TRUE(app->InitMainWindow(display, {}, &error)) << error;
        return app;
    };
    // The shared name makes the two displays count as one. The process id keeps test runs going on
    // at the same time from affecting each other.
    const std::string name = "test-display-" + std::to_string(::getpid());
    platform::HeadlessDisplay first_display {{64, 48}}, second_display {{64, 48}};
    first_display.set_name(name);
    second_display.set_name(name);
    auto first = copy(first_display, std::nullopt);
    auto second = copy(second_display, std::nullopt);
    auto& a = dynamic_cast<TizmoSavWnd&>(*first->SaverWindow);
    auto& b = dynamic_cast<TizmoSavWnd&>(*second->SaverWindow);
    // b draws in even rounds and a in odd ones. In round 0 only b has drawn, and its tile must
    // already differ from the last_tile that a holds.
    for (int round = 0; round < 30; ++round) {
        (round % 2 ? a : b).NewPicture();
        ASSERT_NE(a.last_tile, b.last_tile) << "round " << round;
    }
    // Seeded copies keep their pictures, whatever the others show.
    platform::HeadlessDisplay plain {{64, 48}};
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        // One copy shares the display name with the two still running, the other is on a display
        // of its own; equal tiles show that a seed overrules the avoidance.
        auto seeded = copy(first_display, seed), alone = copy(plain, seed);
        seeded->SaverWindow->NewPicture();
        alone->SaverWindow->NewPicture();
        EXPECT_EQ(dynamic_cast<TizmoSavWnd&>(*seeded->SaverWindow).last_tile,
                  dynamic_cast<TizmoSavWnd&>(*alone->SaverWindow).last_tile)
            << "seed " << seed;
    }
}

TEST_F(ConfigHome, RenderWritesThePicture)
{
    fs::path out = m_home / "picture.png";
    // The options are given in mixed order, with --render in the middle, to show that its file
    // name does not end the parsing.
    EXPECT_EQ(RunProgram({"--size", "320x200", "--figure", "10", "--render", out.string(), "--tile", "2", "--seed", "5"}), 0);
    std::string error;
    auto image = platform::read_png(out.string(), &error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width(), 320);
    EXPECT_EQ(image->height(), 200);
}

TEST(RenderOptions, EachOptionLandsInItsPlaceAndTheRestKeepsItsDefault)
{
    std::string error;
    // Uses the edges of what is accepted: the largest 32-bit seed, tile 6 and figure 0, which has
    // to count as a given value.
    auto all = ParseRenderOptions({"--seed", "4294967295", "--tile", "6", "--render", "a.png", "--figure", "0",
                                   "--size", "7x16384"},
                                  &error);
    ASSERT_TRUE(all) << error;
    EXPECT_EQ(all->out, "a.png");
    EXPECT_EQ(all->size, (platform::Size {7, 16384}));
    EXPECT_EQ(all->overrides.figure, 0);
    EXPECT_EQ(all->overrides.tile, 6);
    EXPECT_EQ(all->overrides.seed, 4294967295u);
    auto plain = ParseRenderOptions({"--render", "b.png"}, &error);
    ASSERT_TRUE(plain) << error;
    EXPECT_EQ(plain->size, (platform::Size {1920, 1080}));
    EXPECT_FALSE(plain->overrides.figure || plain->overrides.tile || plain->overrides.seed);
    EXPECT_FALSE(ParseRenderOptions({"--size", "10x10"}, &error)); // no output file
    EXPECT_NE(error.find("--render"), std::string::npos);
}

TEST_F(ConfigHome, RenderRefusesBadOptions)
{
    fs::path out = m_home / "x.png";
    // Covers missing values, numbers just outside the range, malformed sizes and seeds, and an
    // unknown option. Tiles run from 1 to 6, so both 0 and 7 are refused.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>> {
             {"--render"},
             {"--render", out.string(), "--figure", "23"},
             {"--render", out.string(), "--figure", "-1"},
             {"--render", out.string(), "--tile", "0"},
             {"--render", out.string(), "--tile", "7"},
             {"--render", out.string(), "--size", "0x10"},
             {"--render", out.string(), "--size", "99999999999x10"},
             {"--render", out.string(), "--size", "640"},
             {"--render", out.string(), "--seed", "abc"},
             {"--render", out.string(), "--bogus"},
         })
        EXPECT_EQ(RunProgram(args), 2) << args.back();
    EXPECT_FALSE(fs::exists(out));
    // The options are valid but the folder does not exist, so this is a failure to write with exit
    // 1, not a usage error with exit 2.
    EXPECT_EQ(RunProgram({"--render", (m_home / "no" / "such" / "dir.png").string(), "--size", "10x10"}), 1);
}

TEST_F(ConfigHome, SettingOptionsOutOfRangeOrUnknownAreRefusedWithoutAWindow)
{
    write_ini("[Settings]\nDelay=7\n");
    // Options are stricter than the dialog: a depth of 257 is refused here, where the dialog would
    // clamp it. A bad option is also refused after valid ones, and /c does not accept setting
    // options at all.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>> {
             {"--delay", "-1"},
             {"--delay", "86401"},
             {"--delay"},
             {"--zmin", "257"},
             {"--zmax", "x"},
             {"--name=1"},
             {"--bogus"},
             {"--version2"},
             {"/s", "--bogus"},
             {"--root", "--delay", "1", "--frobnicate"},
             {"/c", "--delay", "5"},
         }) {
        std::string line;
        for (const auto& a : args)
            line += a + " ";
        EXPECT_EQ(RunProgram(args), 2) << line;
    }
    EXPECT_EQ(read_ini(), "[Settings]\nDelay=7\n");
    EXPECT_EQ(RunProgram({"--version"}), 0);
}

TEST_F(ConfigHome, RenderTakesTheSettingOptionsAndNeverWritesThem)
{
    write_ini("[Settings]\nName=1\nZmin=0\nZmax=63\n");
    auto render = [&](const char* name, std::vector<std::string> extra) {
        fs::path out = m_home / name;
        // Figure, tile and seed are fixed, so two results can differ only through the file or the
        // extra options.
        std::vector<std::string> args = {"--render", out.string(), "--size", "200x120", "--figure", "3", "--tile", "1", "--seed", "9"};
        args.insert(args.end(), extra.begin(), extra.end());
        EXPECT_EQ(RunProgram(args), 0);
        std::string error;
        auto image = platform::read_png(out.string(), &error);
        EXPECT_TRUE(image) << error;
        // The pixel bytes are copied because image ends with the lambda; 120 is the height asked
        // for by --size.
        return image ? std::vector<uint8_t>(image->view().pixels, image->view().pixels + size_t(image->view().stride) * 120)
                     : std::vector<uint8_t>();
    };
    auto stored = render("stored.png", {});
    auto named = render("named.png", {"--name"});
    auto bare = render("bare.png", {"--no-name"});
    auto deep = render("deep.png", {"--zmax", "200", "--no-name"});
    EXPECT_EQ(stored, named) << "--name is what the file says";
    EXPECT_NE(named, bare) << "--no-name leaves the title out";
    EXPECT_NE(bare, deep) << "--zmax changes the depth";
    // The file still has its original text after --no-name and --zmax, so the options apply to one
    // run only.
    EXPECT_EQ(read_ini(), "[Settings]\nName=1\nZmin=0\nZmax=63\n");
}

} // namespace
