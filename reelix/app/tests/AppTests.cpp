/*
 * Checks the settings, the configuration dialog and the application without a screen. Dialogs are
 * driven by init, click and type_text, the player runs on a headless display, and the films are
 * made by the project's own writer in a temporary folder. Messages are read from captured stderr.
 * Tests that provoke a dialog message switch message boxes off first and on again at the end,
 * since that switch belongs to no single dialog and would carry over into later tests.
 */
#include "app/ConfigDlg.h"
#include "app/PlayerApp.h"
#include "app/Settings.h"

#include "anim/Animation.h"
#include "anim/AnimationWriter.h"
#include "player/PlayerWnd.h"

#include "platform/headless.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace reelix;
namespace fs = std::filesystem;

namespace {

// A folder that lasts as long as the object. The process id keeps test programs running side by
// side apart, and the test's name separates the tests. Two objects alive in one test would share a
// folder, and the first to go would delete it for both. It can be made only while a test runs,
// because current_test_info is null otherwise.
struct TempDir {
    fs::path path = fs::temp_directory_path() / ("reelix-app-" + std::to_string(getpid()) + "-"
                                                 + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
    // before anything reads it. An empty vector leaves an empty file, which the fallback test
    // needs.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Frames a second as RATE kind 1; 0 for the writer's 100 ms.
std::vector<uint8_t> Animation(int w, int h, uint32_t nFps = 0)
{
    CAnimationContent content;
    if (nFps) {
        content.nRateKind = 1;
        content.nRateP = nFps;
    }
    content.nWidth = w;
    content.nHeight = h;
    content.palette.assign(256, 0xffffff00);
    // Two frames, so that a single step shows as a change of the frame number.
    content.frames.assign(2, std::vector<uint32_t>(size_t(w * h), 1));
    return WriteAnimation(content);
}


} // namespace

TEST(Settings, SaverAndDialogDifferInTheBouncingDefault)
{
    TempDir dir;
    // The file does not exist, so the values below are the defaults handed to Read: Bouncing 0 for
    // the saver and 1 for the dialog.
    platform::Profile profile(dir.path / "Reelix.ini");
    EXPECT_EQ(ReadSaverSettings(profile).bBouncing, 0);
    EXPECT_EQ(ReadDialogSettings(profile).bBouncing, 1);
    CSettings s = ReadSaverSettings(profile);
    EXPECT_EQ(s.bFast, 0);
    EXPECT_EQ(s.bAutoReverse, 0);
    EXPECT_EQ(s.strFile, "");
}

TEST(Settings, RoundTrip)
{
    TempDir dir;
    // The folder "reelix" is not there yet, so the write has to create it as well.
    platform::Profile profile(dir.path / "reelix" / "Reelix.ini");
    // The flags are 1 where the saver's defaults are 0, so a value that was not stored would show.
    // The blank in the path has to survive the file too.
    CSettings s {"/films/a b.rlx", 1, 1, 1, "left-host", "10.0.0.2"};
    ASSERT_TRUE(WriteSettings(profile, s, nullptr));
    CSettings back = ReadSaverSettings(profile);
    EXPECT_EQ(back.strFile, s.strFile);
    EXPECT_EQ(back.bBouncing, 1);
    EXPECT_EQ(back.bFast, 1);
    EXPECT_EQ(back.bAutoReverse, 1);
    EXPECT_EQ(back.strLeft, "left-host");
    EXPECT_EQ(back.strRight, "10.0.0.2");
}

TEST(ConfigDlg, RadioButtonsShowExactlyOneChoice)
{
    // bouncing is the member before the dialog opens, click the button pressed (0 for none), and
    // stored is non-zero where Bouncing should be the outcome. The 7 stands for an odd stored
    // value: it shows as Bouncing and comes back as 1, so stored is compared as zero or not.
    struct Case { int bouncing; int click; int stored; } cases[] = {
        {1, 0, 1}, {0, 0, 0}, {7, 0, 7}, {1, IDC_WANDERING, 0}, {0, IDC_BOUNCING, 1},
    };
    for (const Case& c : cases) {
        CConfigDlg dlg;
        dlg.m_bBouncing = c.bouncing;
        // init fills the controls from the members, so the member has to be set before it.
        dlg.init();
        EXPECT_EQ(dlg.checked(IDC_BOUNCING), c.bouncing != 0);
        EXPECT_EQ(dlg.checked(IDC_WANDERING), c.bouncing == 0);
        if (c.click)
            dlg.click(c.click);
        EXPECT_NE(dlg.checked(IDC_BOUNCING), dlg.checked(IDC_WANDERING));
        // No profile is lent and no file is named, so OK just reads the controls back, with no
        // write and no message.
        dlg.click(platform::kIdOk);
        EXPECT_EQ(dlg.result(), platform::kIdOk);
        EXPECT_EQ(dlg.m_bBouncing, c.stored ? 1 : 0) << c.bouncing << " click " << c.click;
        EXPECT_EQ(dlg.m_bWandering, c.stored ? 0 : 1);
    }
}

TEST(ConfigDlg, TemplateAndControls)
{
    CConfigDlg dlg;
    const platform::DialogTemplate& t = dlg.dialog_template();
    EXPECT_EQ(t.caption, "Reelix configuration");
    EXPECT_EQ(t.cx, 253);
    EXPECT_EQ(t.cy, 158);
    // ASSERT rather than EXPECT, because the next line follows the pointer.
    ASSERT_TRUE(dlg.find_control(IDC_FILE));
    // The name cannot be typed; it changes through the "Change..." button, whose result also gets
    // the default extension.
    EXPECT_TRUE(dlg.find_control(IDC_FILE)->disabled);
    EXPECT_EQ(dlg.find_control(IDC_CHANGE)->text, "Change...");
    EXPECT_EQ(dlg.find_control(IDC_AUTOREVERSE)->text, "Auto Reverse");
}

TEST(ConfigDlg, ChangeTakesTheChosenFile)
{
    CConfigDlg dlg;
    std::string offered;
    // The chooser captures this by reference, so assigning to it between clicks changes what the
    // next click receives.
    std::optional<std::string> answer = "/films/walk.rlx";
    dlg.SetFileChooser([&](const std::string& current) {
        offered = current;
        return answer;
    });
    dlg.m_strFile = "/films/old.rlx";
    dlg.init();
    dlg.click(IDC_CHANGE);
    EXPECT_EQ(offered, "/films/old.rlx");
    EXPECT_EQ(dlg.text(IDC_FILE), "/films/walk.rlx");
    answer.reset(); // cancelled: nothing changes
    dlg.click(IDC_CHANGE);
    EXPECT_EQ(dlg.text(IDC_FILE), "/films/walk.rlx");
    // No extension and no such file, so ".rlx" is added. The test counts on /films/run not
    // existing on the machine.
    answer = "/films/run";
    dlg.click(IDC_CHANGE);
    EXPECT_EQ(dlg.text(IDC_FILE), "/films/run.rlx");
    platform::set_message_boxes(false); // no such film: no box may wait for a click
    testing::internal::CaptureStderr();
    dlg.click(platform::kIdOk);
    testing::internal::GetCapturedStderr();
    platform::set_message_boxes(true);
    // OK has read the name back from the control, extension included, and keeps it although the
    // file cannot be played.
    EXPECT_EQ(dlg.m_strFile, "/films/run.rlx");
}

TEST(ConfigDlg, FreshInstallWritesTheDefaultsOnOk)
{
    TempDir dir;
    platform::Profile profile(dir.path / "Reelix.ini");
    CConfigDlg dlg;
    // The function takes the place of run_modal: it opens the dialog, presses OK and returns the
    // result, with no loop and no display.
    int result = Configure(profile, dlg, [](CConfigDlg& d) {
        d.init();
        d.click(platform::kIdOk);
        return d.result();
    });
    EXPECT_EQ(result, platform::kIdOk);
    // The fallbacks -1 and "x" differ from what the dialog stores here, so a key that was not
    // written cannot pass for a stored default. Bouncing is 1 because Configure reads with the
    // dialog's default.
    EXPECT_EQ(profile.get_int("Config", "Bouncing", -1), 1);
    EXPECT_EQ(profile.get_int("Config", "Fast", -1), 0);
    EXPECT_EQ(profile.get_int("Config", "AutoReverse", -1), 0);
    EXPECT_EQ(profile.get_string("Film", "Name", "x"), "");
    EXPECT_EQ(profile.get_string("Network", "Left", "x"), "");
    EXPECT_EQ(profile.get_string("Network", "Right", "x"), "");
}

TEST(ConfigDlg, WanderingIsStoredAsBouncingZero)
{
    TempDir dir;
    platform::Profile profile(dir.path / "Reelix.ini");
    CConfigDlg dlg;
    Configure(profile, dlg, [](CConfigDlg& d) {
        d.init();
        // A fresh profile opens with Bouncing chosen and Fast off, so one click on each changes
        // both settings.
        d.click(IDC_WANDERING);
        d.click(IDC_FAST);
        d.type_text(IDC_RIGHT, "neighbour");
        d.click(platform::kIdOk);
        return d.result();
    });
    EXPECT_EQ(profile.get_int("Config", "Bouncing", -1), 0);
    EXPECT_EQ(profile.get_int("Config", "Fast", -1), 1);
    EXPECT_EQ(profile.get_string("Network", "Right", ""), "neighbour");
}

TEST(ConfigDlg, CancelWritesNothing)
{
    TempDir dir;
    platform::Profile profile(dir.path / "Reelix.ini");
    CConfigDlg dlg;
    int result = Configure(profile, dlg, [](CConfigDlg& d) {
        d.init();
        // Something is changed before the Cancel, so that a write, had there been one, would have
        // had a difference to store.
        d.click(IDC_WANDERING);
        d.click(platform::kIdCancel);
        return d.result();
    });
    EXPECT_EQ(result, platform::kIdCancel);
    // The file did not exist before either, so this also shows that reading the settings for the
    // dialog does not create it.
    EXPECT_FALSE(fs::exists(profile.file()));
}

TEST(ConfigDlg, AFailedWriteKeepsTheDialogOpenAndEndsInMinusOne)
{
    TempDir dir;
    // A plain file holds the name the folder needs, so the folder cannot be made. Unlike a folder
    // without write permission, this also stops a run as root.
    std::ofstream(dir.path / "reelix") << "a file where the folder should be";
    platform::Profile profile(dir.path / "reelix" / "Reelix.ini");
    platform::set_message_boxes(false); // the message on stderr only: no box waits for a click
    CConfigDlg dlg;
    bool openAfterOk = false;
    testing::internal::CaptureStderr();
    int result = Configure(profile, dlg, [&](CConfigDlg& d) {
        d.init();
        d.click(platform::kIdOk);
        // Noted between the two clicks, because the Cancel that follows ends the dialog and hides
        // whether OK had left it open.
        openAfterOk = !d.ended();
        d.click(platform::kIdCancel);
        return d.result();
    });
    std::string said = testing::internal::GetCapturedStderr();
    platform::set_message_boxes(true);
    EXPECT_TRUE(openAfterOk);
    // The dialog itself ended with Cancel; Configure turns that into -1 because a save had failed.
    EXPECT_EQ(result, -1);
    EXPECT_NE(said.find("The settings could not be saved"), std::string::npos) << said;
}

// OK with an animation the saver cannot play: saved all the same, and said over the
// dialog (the saver's own word goes where a Windows user never looks).
TEST(ConfigDlg, OkSaysWhenTheChosenAnimationCannotBePlayed)
{
    TempDir dir;
    WriteFile(dir.path / "own.rlx", Animation(50, 40));
    WriteFile(dir.path / "garbage.rlx", {1, 2, 3});
    // said tells whether a warning is expected. The empty name is a valid choice and brings none;
    // a file of three bytes and a file that does not exist both do.
    struct Case { std::string file; bool said; } cases[] = {
        {(dir.path / "own.rlx").string(), false},
        {"", false},
        {(dir.path / "garbage.rlx").string(), true},
        {(dir.path / "none.rlx").string(), true},
    };
    platform::set_message_boxes(false);
    for (const Case& c : cases) {
        // Every turn opens the same file, so the dialog starts with the name the previous case
        // stored and the chooser then replaces it. In the second case the chooser returns an empty
        // name rather than nullopt, which clears the setting instead of cancelling.
        platform::Profile profile(dir.path / "Reelix.ini");
        CConfigDlg dlg;
        dlg.SetFileChooser([&](const std::string&) { return std::optional<std::string>(c.file); });
        testing::internal::CaptureStderr();
        int result = Configure(profile, dlg, [&](CConfigDlg& d) {
            d.init();
            d.click(IDC_CHANGE);
            d.click(platform::kIdOk);
            return d.result();
        });
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, platform::kIdOk) << c.file;
        EXPECT_EQ(profile.get_string("Film", "Name", "x"), c.file);
        // Where a warning is expected, the first "cannot play" has to be followed by this very
        // name; elsewhere the phrase must be absent. The check after it settles whether a message
        // came at all.
        EXPECT_EQ(said.find("cannot play \"" + c.file + "\""), c.said ? said.find("cannot play") : std::string::npos)
            << said;
        EXPECT_EQ(said.find("sample animation plays") != std::string::npos, c.said) << said;
    }
    platform::set_message_boxes(true);
}

TEST(PlayerApp, FallsBackToTheSampleAndSaysWhy)
{
    TempDir dir;
    WriteFile(dir.path / "sample.rlx", Animation(30, 20));
    WriteFile(dir.path / "own.rlx", Animation(50, 40));
    WriteFile(dir.path / "garbage.rlx", {1, 2, 3});
    WriteFile(dir.path / "empty.rlx", {});
    // The first sample does not exist, so LoadAnimation has to go on to the second.
    const std::vector<std::string> samples {(dir.path / "missing.rlx").string(), (dir.path / "sample.rlx").string()};
    // The width tells which film was loaded: 50 is the configured one, 30 the sample. An empty why
    // means that nothing may be printed.
    struct Case { std::string file; int width; const char* why; } cases[] = {
        {(dir.path / "own.rlx").string(), 50, ""},
        {"", 30, "no animation is configured"},
        {(dir.path / "none.rlx").string(), 30, "cannot play"},
        {(dir.path / "garbage.rlx").string(), 30, "cannot play"},
        {(dir.path / "empty.rlx").string(), 30, "empty"},
    };
    for (const Case& c : cases) {
        CPlayerApp app;
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(app.LoadAnimation(c.file, samples)) << c.file;
        std::string err = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(app.Animation());
        EXPECT_EQ(app.Animation()->Width(), c.width) << c.file;
        if (*c.why) {
            EXPECT_NE(err.find(c.why), std::string::npos) << err;
            EXPECT_NE(err.find("sample"), std::string::npos) << err;
            // One line break means one message: the sample path that failed first is not reported
            // once a later one loads.
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            if (!c.file.empty()) {
                // First and last occurrence coincide only when the path appears once, which holds
                // because LoadFile cuts it from the front of the reader's reason.
                EXPECT_EQ(err.find(c.file), err.rfind(c.file)) << "the file is named once: " << err;
            }
        } else {
            EXPECT_EQ(err, "");
        }
    }
}

TEST(PlayerApp, NothingToPlayIsAnError)
{
    CPlayerApp app;
    ::testing::internal::CaptureStderr();
    // After the given path LoadAnimation still tries the program's own copy, so this relies on the
    // test program carrying none.
    EXPECT_FALSE(app.LoadAnimation("", {"/nonexistent/sample.rlx"}));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("sample"), std::string::npos);
}

TEST(PlayerApp, StartsTheSaverWithTheSettings)
{
    TempDir dir;
    WriteFile(dir.path / "own.rlx", Animation(50, 40));
    // Declared before the app and so destroyed after it, which lets the window and the socket go
    // while the display still exists.
    platform::HeadlessDisplay display({400, 300});
    CPlayerApp app;
    app.m_nPort = 0; // a port the system chooses
    ASSERT_TRUE(app.LoadAnimation((dir.path / "own.rlx").string(), {}));
    CSettings settings;
    settings.bFast = 1;
    settings.bBouncing = 1;
    ASSERT_TRUE(app.StartSaver(display, {}, settings, nullptr));
    EXPECT_TRUE(app.Globals().g_bFast);
    EXPECT_TRUE(app.Globals().g_bBouncing);
    // With Fast on no timer runs, and the steps come from OnIdle, which is called by hand below
    // because the loop itself is not started.
    EXPECT_FALSE(app.MainWnd()->TimerRunning());
    // The socket is there even though the settings name no neighbour, since StartSaver hands off
    // by default.
    EXPECT_TRUE(app.Globals().g_pSocket);
    int frame = app.MainWnd()->Motion().m_nFrame;
    EXPECT_EQ(app.OnIdle(), 0); // steps at once again
    EXPECT_NE(app.MainWnd()->Motion().m_nFrame, frame);
}

// A file that asks for more frames than a millisecond holds plays at the fastest step
// there is, the idle loop's, as Fast does; not at the 100 ms of a file without a rate.
TEST(PlayerApp, UnderAMillisecondAFrameStepsFromTheIdleLoop)
{
    // 2000 frames a second are 0.5 ms each, under a millisecond, and so step from the idle loop.
    // 1000 are exactly 1 ms and keep the timer. Without a rate the film runs at 100 ms on the
    // timer, unless Fast moves it to the idle loop.
    struct Case { uint32_t nFps; int bFast; bool bIdle; } cases[] = {
        {2000, 0, true}, {1000, 0, false}, {0, 0, false}, {0, 1, true},
    };
    for (const Case& c : cases) {
        // Made anew in every turn, so each film is written into an empty folder.
        TempDir dir;
        WriteFile(dir.path / "own.rlx", Animation(50, 40, c.nFps));
        platform::HeadlessDisplay display({400, 300});
        CPlayerApp app;
        app.m_nPort = 0; // a port the system chooses
        ASSERT_TRUE(app.LoadAnimation((dir.path / "own.rlx").string(), {}));
        CSettings settings;
        settings.bFast = c.bFast;
        ASSERT_TRUE(app.StartSaver(display, {}, settings, nullptr));
        EXPECT_EQ(app.MainWnd()->TimerRunning(), !c.bIdle) << c.nFps << " fps, Fast " << c.bFast;
        int frame = app.MainWnd()->Motion().m_nFrame;
        // A film on the timer must refuse the idle step and leave its frame alone, or it would be
        // drawn from both sides and run too fast.
        EXPECT_EQ(app.OnIdle(), c.bIdle ? 0 : platform::Loop::kNoIdleWish) << c.nFps << " fps, Fast " << c.bFast;
        EXPECT_EQ(app.MainWnd()->Motion().m_nFrame != frame, c.bIdle);
        app.ExitInstance();
    }
}

TEST(PlayerApp, BadCommandLinesEndAtOnce)
{
    // Only the first entry spells out its type, and the list's element type is deduced from it.
    // The lines cover unknown switches, absent or unusable window ids, options without a value or
    // with one they do not take, a line break in a host name, and setting options without /s.
    for (std::vector<std::string> args : {std::vector<std::string> {"/x"}, {"/p"}, {"/l", "nowindow"}, {"save"},
                                          {"--window-id"}, {"--window-id", "nonsense"},
                                          {"/s", "--film"}, {"/s", "--fast=1"}, {"/s", "--left", "a\nb"},
                                          {"/c", "--wandering"}, {"--film", "x.rlx"}, {"--bogus", "--root"}}) {
        ::testing::internal::CaptureStderr();
        // The code 2 comes from usage_error, apart from the 1 for an animation or display that
        // fails. These lines end before the opener is called.
        EXPECT_EQ(ReelixMain(args, [](const platform::HostOptions&, std::string*) { return platform::Display::open_headless(); }), 2) << args[0];
        EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
    }
}
