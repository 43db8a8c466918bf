/*
 * Exercises the dialog model from outside: a dialog is built from a template, init() opens it, and
 * clicks, typing, choices and scrolls are fed in while the resulting state is read back.
 * RecordingDialog logs which hooks ran and with what arguments, so a test can also prove that
 * nothing was reported. The NoDisplay tests take DISPLAY out of the environment and check the
 * answers that come back without an X server. The last test is a table for the scale derived from
 * X resource text.
 */
#include "platform/dialog.h"
#include "platform/process.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;

namespace {

// Flags other than `group` keep the defaults of ControlTemplate, so a test that needs read_only or
// disabled sets them on the returned value.
ControlTemplate control(int id, ControlKind kind, std::string text = {}, bool group = false)
{
    ControlTemplate c;
    c.id = id;
    c.kind = kind;
    c.text = std::move(text);
    c.group = group;
    return c;
}

// Records what the hooks saw; on_ok answers `accept`.
class RecordingDialog : public Dialog {
public:
    using Dialog::Dialog;
    void on_init() override { ++inits; }
    void on_command(int id) override { commands.push_back(id); }
    void on_hscroll(int id, ScrollCode code, int thumb) override { scrolls.push_back({id, code, thumb}); }
    bool on_ok() override
    {
        ++oks;
        return accept;
    }
    void on_cancel() override { ++cancels; }

    struct Scroll {
        int id;
        ScrollCode code;
        int thumb;
    };
    // oks counts refused attempts as well, since on_ok increments it before answering. None of the
    // counters is reset by init(), so they add up when a dialog is reopened.
    int inits = 0, oks = 0, cancels = 0;
    bool accept = true;
    std::vector<int> commands;
    std::vector<Scroll> scrolls;
};

// Shared by many tests, which rely on the initial states: edit 102 is empty and editable, edit 103
// is read-only, check box 104 is disabled, and check box 105 is enabled and unchecked.
DialogTemplate buttons_template()
{
    DialogTemplate t;
    t.caption = "Test";
    t.cx = 149, t.cy = 66;
    t.controls = {
        control(kIdOk, ControlKind::DefPushButton, "OK"),
        control(kIdCancel, ControlKind::PushButton, "Cancel"),
        control(-1, ControlKind::Static, "Delay (sec)"),
        control(101, ControlKind::PushButton, "Credits"),
        control(102, ControlKind::Edit),
        control(105, ControlKind::CheckBox, "Show figure name"),
    };
    ControlTemplate read_only = control(103, ControlKind::Edit, "fixed");
    read_only.read_only = true;
    ControlTemplate disabled = control(104, ControlKind::CheckBox, "Off");
    disabled.disabled = true;
    // push_back copies, so the flags have to be set before this point.
    t.controls.push_back(read_only);
    t.controls.push_back(disabled);
    return t;
}

} // namespace

TEST(DialogModel, StartsFromTheTemplate)
{
    RecordingDialog d(buttons_template());
    EXPECT_EQ(d.text(101), "Credits");
    EXPECT_EQ(d.text(103), "fixed");
    EXPECT_TRUE(d.enabled(102));
    EXPECT_FALSE(d.enabled(104));
    EXPECT_FALSE(d.checked(105));
    // The template does hold a control with id -1, the static label, yet -1 finds nothing: it
    // marks controls that are not addressed by id.
    EXPECT_EQ(d.find_control(-1), nullptr);
    EXPECT_EQ(d.find_control(999), nullptr);
    // An unknown id reads as empty text rather than failing.
    EXPECT_EQ(d.text(999), "");
    EXPECT_FALSE(d.ended());

    d.init();
    EXPECT_EQ(d.inits, 1);
}

TEST(DialogModel, OkAndCancelPaths)
{
    RecordingDialog d(buttons_template());
    d.init();
    d.accept = false;
    d.click(kIdOk);
    EXPECT_EQ(d.oks, 1);
    EXPECT_FALSE(d.ended()) << "a refusing on_ok keeps the dialog open";

    d.accept = true;
    d.click(kIdOk);
    EXPECT_TRUE(d.ended());
    EXPECT_EQ(d.result(), kIdOk);
    EXPECT_EQ(d.cancels, 0);
    EXPECT_TRUE(d.commands.empty()) << "OK goes to on_ok only";

    // A second init() reopens the same object and clears the ended state. The recorded counts go
    // on, which is why oks is still 2 at the end: one refusal and one acceptance.
    d.init();
    EXPECT_FALSE(d.ended());
    d.click(kIdCancel);
    EXPECT_TRUE(d.ended());
    EXPECT_EQ(d.result(), kIdCancel);
    EXPECT_EQ(d.cancels, 1);
    EXPECT_EQ(d.oks, 2);
}

TEST(DialogModel, EscapeCancelsWithoutACancelButton)
{
    // No control carries kIdCancel here, so the click below cannot depend on finding one.
    DialogTemplate t;
    t.controls = {control(kIdOk, ControlKind::DefPushButton, "OK")};
    RecordingDialog d(t);
    d.init();
    d.click(kIdCancel);
    EXPECT_TRUE(d.ended());
    EXPECT_EQ(d.result(), kIdCancel);
}

TEST(DialogModel, OtherButtonsAndCheckBoxesReachOnCommand)
{
    RecordingDialog d(buttons_template());
    d.init();
    d.click(101);
    d.click(105);
    EXPECT_TRUE(d.checked(105));
    d.click(105);
    EXPECT_FALSE(d.checked(105));
    // A check box reports each toggle, whichever way it goes, so 105 appears twice.
    EXPECT_EQ(d.commands, (std::vector<int> {101, 105, 105}));
    EXPECT_FALSE(d.ended());
}

TEST(DialogModel, DisabledControlsIgnoreTheUser)
{
    RecordingDialog d(buttons_template());
    d.init();
    d.click(104);
    EXPECT_FALSE(d.checked(104));
    // enable() also works on a control that the template left enabled, and a disabled OK does not
    // even reach on_ok: oks stays 0 below.
    d.enable(kIdOk, false);
    d.click(kIdOk);
    EXPECT_FALSE(d.ended());
    d.enable(102, false);
    d.type_text(102, "7");
    EXPECT_EQ(d.text(102), "");
    // Covers both the click on 104 and the typing into 102: a disabled control changes nothing and
    // reports nothing.
    EXPECT_TRUE(d.commands.empty());
    EXPECT_EQ(d.oks, 0);

    d.enable(104, true);
    d.click(104);
    EXPECT_TRUE(d.checked(104));
    // Code may still set what the user cannot.
    d.set_checked(104, false);
    EXPECT_FALSE(d.checked(104));
}

TEST(DialogModel, ReadOnlyEditsChangeOnlyFromCode)
{
    RecordingDialog d(buttons_template());
    d.init();
    d.type_text(102, "12");
    EXPECT_EQ(d.text(102), "12");
    d.type_text(103, "typed");
    EXPECT_EQ(d.text(103), "fixed");
    d.set_text(103, "/tmp/a.bmp");
    EXPECT_EQ(d.text(103), "/tmp/a.bmp");
    // Typing into something that is not an edit leaves its caption alone.
    d.type_text(105, "not an edit");
    EXPECT_EQ(d.text(105), "Show figure name");
}

TEST(DialogModel, RadioGroupsStartAtGroupControls)
{
    // A radio belongs to the group opened by the nearest earlier control with `group` set,
    // whatever kind that control is. The radios here therefore form three groups: 10 and 11; 13,
    // 14 and 15; and 17 alone after the check box 16. The group box 12 has no mark and starts
    // nothing.
    DialogTemplate t;
    t.controls = {
        control(10, ControlKind::RadioButton, "Solid", true),
        control(11, ControlKind::RadioButton, "Texture"),
        control(12, ControlKind::GroupBox, "Quality"),
        control(13, ControlKind::RadioButton, "Default", true),
        control(14, ControlKind::RadioButton, "High"),
        control(-1, ControlKind::Static, "label"),
        control(15, ControlKind::RadioButton, "Best"),
        control(16, ControlKind::CheckBox, "Shadow", true),
        control(17, ControlKind::RadioButton, "Alone"),
    };
    // Clicks in order, then the radios left checked. For {11, 14, 10, 15}, 10 clears 11 in the
    // first group and 15 clears 14 in the second, which leaves 10 and 15.
    struct Case {
        std::vector<int> clicks;
        std::vector<int> checked;
    } cases[] = {
        {{10}, {10}},
        {{10, 11}, {11}},
        {{10, 13}, {10, 13}},
        {{13, 15}, {15}},          // a static between radios does not end the group
        {{11, 14, 10, 15}, {10, 15}},
        {{15, 15}, {15}},          // clicking the checked one keeps it
        {{14, 17}, {14, 17}},      // the check box with `group` starts another group
    };
    // The expectation runs over all radios, so one that stays checked by mistake fails as well as
    // one that is missing.
    const int radios[] = {10, 11, 13, 14, 15, 17};
    for (const Case& c : cases) {
        // A fresh dialog for each case, so that no check mark or recorded command carries over.
        RecordingDialog d(t);
        d.init();
        for (int id : c.clicks)
            d.click(id);
        for (int id : radios) {
            bool want = std::find(c.checked.begin(), c.checked.end(), id) != c.checked.end();
            EXPECT_EQ(d.checked(id), want) << "radio " << id << " after " << c.clicks.size() << " clicks starting "
                                           << c.clicks[0];
        }
        // Clicking a radio that is already checked still reports: {15, 15} gives two commands.
        EXPECT_EQ(d.commands, c.clicks);
    }
}

TEST(DialogModel, RadiosWithoutGroupMarksFormOneGroup)
{
    DialogTemplate t;
    t.controls = {
        control(kIdOk, ControlKind::DefPushButton, "OK"),
        control(-1, ControlKind::GroupBox, "Motion"),
        control(1004, ControlKind::RadioButton, "Bouncing"),
        control(1005, ControlKind::RadioButton, "Wandering"),
    };
    RecordingDialog d(t);
    d.init();
    // Checked from code first, so the click on 1005 has something to clear although no control has
    // `group` set.
    d.set_checked(1004, true);
    d.click(1005);
    EXPECT_FALSE(d.checked(1004));
    EXPECT_TRUE(d.checked(1005));
}

TEST(DialogModel, ComboSelection)
{
    DialogTemplate t;
    t.controls = {control(1026, ControlKind::ComboBox)};
    RecordingDialog d(t);
    d.init();
    EXPECT_EQ(d.selection(1026), -1);
    d.add_item(1026, "Cube");
    d.add_item(1026, "Star");
    EXPECT_EQ(d.items(1026), (std::vector<std::string> {"Cube", "Star"}));

    // With two items the valid indexes are 0 and 1, so 2 is the first one past the end. A refused
    // choice neither selects nor reports.
    for (int index : {-1, 2, 25})
        d.choose_item(1026, index);
    EXPECT_EQ(d.selection(1026), -1);
    EXPECT_TRUE(d.commands.empty());
    d.choose_item(1026, 1);
    EXPECT_EQ(d.selection(1026), 1);
    EXPECT_EQ(d.commands, std::vector<int> {1026});

    // A stored index outside the list shows no selection and reads back as -1.
    d.set_selection(1026, 24);
    EXPECT_EQ(d.selection(1026), -1);
    // Selects a real item first. The selection already read -1, so clearing the list would
    // otherwise prove nothing.
    d.set_selection(1026, 0);
    d.clear_items(1026);
    EXPECT_EQ(d.selection(1026), -1);
    EXPECT_TRUE(d.items(1026).empty());
}

TEST(DialogModel, ScrollPositionsStayInTheRange)
{
    DialogTemplate t;
    t.controls = {control(100, ControlKind::HScrollBar), control(101, ControlKind::Static, "x")};
    RecordingDialog d(t);
    d.init();
    d.set_scroll_range(100, 1, 10);
    EXPECT_EQ(d.scroll_range(100), (std::pair {1, 10}));
    EXPECT_EQ(d.scroll_pos(100), 1) << "a new range pulls the old position in";
    struct {
        int set, want;
    } cases[] = {{5, 5}, {0, 1}, {-7, 1}, {10, 10}, {11, 10}, {1000, 10}};
    // The cases share one dialog, and the last leaves the position at 10. Narrowing the range to
    // 1..4 afterwards then has to pull it down to 4.
    for (auto c : cases) {
        d.set_scroll_pos(100, c.set);
        EXPECT_EQ(d.scroll_pos(100), c.want) << c.set;
    }
    d.set_scroll_range(100, 1, 4);
    EXPECT_EQ(d.scroll_pos(100), 4);
    d.set_scroll_range(100, 5, 2); // reversed: an empty range at its minimum
    EXPECT_EQ(d.scroll_pos(100), 5);
}

TEST(DialogModel, ScrollCodesReachOnHScroll)
{
    DialogTemplate t;
    t.controls = {control(100, ControlKind::HScrollBar), control(101, ControlKind::Static, "x")};
    RecordingDialog d(t);
    d.init();
    // Four scrolls are sent and two arrive: 101 is not a scroll bar, and 100 is disabled before
    // the last one.
    d.scroll(100, ScrollCode::ThumbTrack, 42);
    d.scroll(100, ScrollCode::EndScroll);
    d.scroll(101, ScrollCode::LineLeft);
    d.enable(100, false);
    d.scroll(100, ScrollCode::Right);
    // ASSERT rather than EXPECT, because the lines below index into the vector.
    ASSERT_EQ(d.scrolls.size(), 2u);
    EXPECT_EQ(d.scrolls[0].id, 100);
    EXPECT_EQ(d.scrolls[0].code, ScrollCode::ThumbTrack);
    EXPECT_EQ(d.scrolls[0].thumb, 42);
    EXPECT_EQ(d.scrolls[1].code, ScrollCode::EndScroll);
    EXPECT_EQ(d.scroll_pos(100), 0) << "the handler moves the bar, not the model";
}

TEST(DialogModel, PicturesAndFontsAreKept)
{
    // init() is not called in this test: pictures and fonts can be set on a dialog that has not
    // been opened.
    DialogTemplate t;
    t.controls = {control(142, ControlKind::Picture), control(1001, ControlKind::Static, "Title")};
    RecordingDialog d(t);
    EXPECT_EQ(d.picture(142), nullptr);
    d.set_picture(142, Image(140, 146, PixelFormat::Indexed8));
    ASSERT_NE(d.picture(142), nullptr);
    EXPECT_EQ(d.picture(142)->width(), 140);
    // The two flags are bold, then italic. They differ here so that swapping them would fail the
    // checks below.
    d.set_font(1001, "Times New Roman", 16, false, true);
    const Dialog::ControlState* s = d.find_state(1001);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->font_family, "Times New Roman");
    EXPECT_EQ(s->font_points, 16);
    EXPECT_TRUE(s->font_italic);
    EXPECT_FALSE(s->font_bold);
}

// With no X server the dialogs answer at once instead of blocking or exiting.
class NoDisplay : public testing::Test {
protected:
    // The value is copied into m_saved before unsetenv, since the pointer from getenv may not
    // outlive a change to the environment.
    void SetUp() override
    {
        if (const char* d = getenv("DISPLAY"))
            m_saved = d;
        unsetenv("DISPLAY");
    }
    // googletest runs this after a failed assertion too, so later tests get the display back.
    void TearDown() override
    {
        if (!m_saved.empty())
            setenv("DISPLAY", m_saved.c_str(), 1);
    }
    std::string m_saved;
};

TEST_F(NoDisplay, RunModalReturnsMinusOne)
{
    RecordingDialog d(buttons_template());
    EXPECT_EQ(d.run_modal(), -1);
}

TEST_F(NoDisplay, MessageBoxPrintsOnStderr)
{
    testing::internal::CaptureStderr();
    message_box("Scene cannot be read", "Aquarelle");
    // Fetching the text ends the capture, so it is stored once and searched twice.
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Scene cannot be read"), std::string::npos) << out;
    // The line names the program that runs, not the box's caption.
    EXPECT_NE(out.find(program_name() + ": Scene cannot be read"), std::string::npos) << out;
}

// OK whose write fails: the box, the dialog still open, a failure until an OK succeeds.
class SavingDialog : public Dialog {
public:
    using Dialog::Dialog;
    bool write_fails = true;
    // A failing write answers with the result of report_save_failure, which keeps the dialog open
    // as any refusing on_ok does.
    bool on_ok() override { return write_fails ? report_save_failure("cannot write the file") : true; }
};

// Two rounds on one dialog. In the first, OK fails and Cancel then closes the dialog without
// clearing the failure. In the second, a successful OK clears it.
TEST_F(NoDisplay, FailedSaveKeepsTheDialogOpenUntilAnOkSucceeds)
{
    SavingDialog d(buttons_template());
    d.init();
    testing::internal::CaptureStderr();
    d.click(kIdOk);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot write the file"), std::string::npos);
    EXPECT_FALSE(d.ended());
    EXPECT_TRUE(d.save_failed());
    d.click(kIdCancel); // closed after the failure: still a failure
    EXPECT_TRUE(d.save_failed());

    d.init();
    d.write_fails = false;
    d.click(kIdOk);
    EXPECT_TRUE(d.ended());
    EXPECT_FALSE(d.save_failed());
}

TEST_F(NoDisplay, FileChooserGivesNothing)
{
    EXPECT_FALSE(choose_open_file("Open", {{"Animation files (*.rlx)", "*.rlx"}}));
}

TEST(DialogScale, FollowsXftDpiToTheNearestQuarter)
{
    // The scale is dpi / 96, rounded to a quarter and kept within 1 and 4: 190 / 96 is about 1.98
    // and gives 2.0, while 72 / 96 = 0.75 is raised to 1.0. Values that are not usable numbers
    // give 1.0, and so do keys that merely resemble Xft.dpi.
    const struct {
        const char* resources;
        double scale;
    } cases[] = {
        {"", 1.0},
        {"Xft.antialias:\t1\n", 1.0},
        {"Xft.dpi:\t96\n", 1.0},
        {"Xft.dpi:\t144\n", 1.5},
        {"Xft.dpi:\t192\n", 2.0},
        {"Xft.dpi: 190\nXft.hinting: 1\n", 2.0},    // rounded
        {"Xft.antialias:\t1\nXft.dpi:\t120", 1.25}, // last line, no line break
        {"Xft.dpi:\t192\nXft.dpi:\t144\n", 1.5},    // the later one holds
        {"Xft.dpi:\t72\n", 1.0},                    // never smaller than the templates
        {"Xft.dpi:\t100000\n", 4.0},
        {"Xft.dpi:\t-5\n", 1.0},
        {"Xft.dpi:\tnan\n", 1.0},
        {"Xft.dpi:\tlarge\n", 1.0},
        {"Xft.dpis:\t192\n", 1.0},
        {"*dpi:\t192\nXXft.dpi:\t192\n", 1.0},
    };
    // Comparing doubles exactly works here because multiples of a quarter have an exact binary
    // form.
    for (const auto& c : cases)
        EXPECT_EQ(platform::dialog_scale_from_resources(c.resources), c.scale) << c.resources;
}
