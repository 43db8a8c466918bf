/*
 * Drives the options dialog without a window, by clicking controls and reading their state back.
 * Open() loads the stored settings and starts the dialog, the tests then click, scroll or browse,
 * and Values() tells what would be saved. The helpers below check whole groups of controls, since
 * the rules enable and disable them together. The last test covers the picture that the dialog
 * shows.
 */
#include "SaverDlg.h"
#include "resources.h"

#include <gtest/gtest.h>

using namespace res;
using platform::ScrollCode;

namespace {

// The dialog with the file chooser answered by the test.
class TestDlg : public CSaverDlg {
public:
    // An empty optional stands for a chooser that the user cancelled.
    std::optional<std::string> answer;
    int asked = 0;

protected:
    std::optional<std::string> ChooseBitmapFile() override
    {
        ++asked;
        return answer;
    }
};

// The values go in before init(), because the tests expect the controls to show them as soon as it
// returns.
void Open(TestDlg& d, const StoredSettings& s = {})
{
    d.SetValues(s);
    d.init();
}

bool TextureGroupsEnabled(const TestDlg& d)
{
    bool all = true;
    for (int id : {IDC_GROUP_QUALITY, IDC_RADIO_DEFAULT_QUALITY, IDC_RADIO_HIGH_QUALITY, IDC_GROUP_TEXSTYLE,
                   IDC_RADIO_TEXSCREEN, IDC_RADIO_TEXFILE})
        all = all && d.enabled(id);
    return all;
}
// Not the negation of the function above: when only some of the controls are enabled, both return
// false, so a partial update fails either check.
bool TextureGroupsDisabled(const TestDlg& d)
{
    bool none = true;
    for (int id : {IDC_GROUP_QUALITY, IDC_RADIO_DEFAULT_QUALITY, IDC_RADIO_HIGH_QUALITY, IDC_GROUP_TEXSTYLE,
                   IDC_RADIO_TEXSCREEN, IDC_RADIO_TEXFILE})
        none = none && !d.enabled(id);
    return none;
}
// True only if all five controls agree with the wanted state.
bool ColoringEnabled(const TestDlg& d, bool on)
{
    bool same = true;
    for (int id : {IDC_GROUP_COLORING, IDC_STATIC_FRONT, IDC_STATIC_BACK, IDC_COMBO_FRONT, IDC_COMBO_BACK})
        same = same && d.enabled(id) == on;
    return same;
}
bool BrowseEnabled(const TestDlg& d, bool on)
{
    // The path field follows the button, although its text can only be read.
    return d.enabled(IDC_BUTTON_TEXFILE) == on && d.enabled(IDC_EDIT_TEXFILE) == on;
}

TEST(OptionsDialog, EmptyStoreOpensAsTheDefaults)
{
    TestDlg d;
    Open(d);
    EXPECT_TRUE(d.checked(IDC_RADIO_SOLID));
    EXPECT_TRUE(d.checked(IDC_RADIO_DEFAULT_QUALITY));
    EXPECT_TRUE(d.checked(IDC_RADIO_TEXSCREEN));
    EXPECT_EQ(d.text(IDC_EDIT_TEXFILE), "");
    ASSERT_EQ(d.items(IDC_COMBO_FRONT).size(), 24u);
    // The name is looked up through the selected row, so the check does not depend on where the
    // list puts that colour.
    EXPECT_EQ(d.items(IDC_COMBO_FRONT)[d.selection(IDC_COMBO_FRONT)], "Silver");
    EXPECT_EQ(d.items(IDC_COMBO_BACK)[d.selection(IDC_COMBO_BACK)], "Gold");
    EXPECT_EQ(d.items(IDC_COMBO_MODEL), (std::vector<std::string> {"Cube", "Star"}));
    EXPECT_EQ(d.selection(IDC_COMBO_MODEL), 1);
    EXPECT_EQ(d.scroll_pos(IDC_SCROLL_SPEED), 8);
    EXPECT_EQ(d.scroll_pos(IDC_SCROLL_SIZE), 10);
    EXPECT_EQ(d.scroll_range(IDC_SCROLL_SPEED), std::make_pair(1, 10));
    EXPECT_TRUE(d.checked(IDC_CHECK_SHADOW));
    EXPECT_FALSE(d.checked(IDC_CHECK_GROUND));
    EXPECT_TRUE(d.enabled(IDC_CHECK_GROUND));
    EXPECT_TRUE(TextureGroupsDisabled(d));
    EXPECT_TRUE(ColoringEnabled(d, true));
    EXPECT_TRUE(BrowseEnabled(d, false));
    // An ASSERT, because the next lines use the pointer.
    ASSERT_NE(d.picture(IDB_PICTURE), nullptr);
    EXPECT_EQ(d.picture(IDB_PICTURE)->width(), 140);
    EXPECT_EQ(d.picture(IDB_PICTURE)->height(), 146);
}

// Three rules work together: colouring is open only for a solid surface, the texture groups only
// for a textured one, and browsing only when the surface is textured and the style is a bitmap
// file. Each click changes one condition, and the groups are checked again after it.
TEST(OptionsDialog, SurfaceAndTextureStyleRules)
{
    TestDlg d;
    Open(d);
    d.click(IDC_RADIO_TEXTURE);
    EXPECT_TRUE(TextureGroupsEnabled(d));
    EXPECT_TRUE(ColoringEnabled(d, false));
    EXPECT_TRUE(BrowseEnabled(d, false)); // screen capture is still the style
    d.click(IDC_RADIO_TEXFILE);
    EXPECT_TRUE(BrowseEnabled(d, true));
    d.click(IDC_RADIO_SOLID);
    EXPECT_TRUE(TextureGroupsDisabled(d));
    EXPECT_TRUE(ColoringEnabled(d, true));
    EXPECT_TRUE(BrowseEnabled(d, false));
    d.click(IDC_RADIO_TEXTURE); // bitmap file was kept while disabled
    EXPECT_TRUE(BrowseEnabled(d, true));
    d.click(IDC_RADIO_TEXSCREEN);
    EXPECT_TRUE(BrowseEnabled(d, false));
}

TEST(OptionsDialog, OpeningWithStoredValues)
{
    // A bitmap file is chosen but the surface is solid, so browsing must be closed from the start,
    // not just after a click.
    StoredSettings solidFile;
    solidFile.iTexStyle = 1;
    TestDlg a;
    Open(a, solidFile);
    EXPECT_TRUE(BrowseEnabled(a, false));

    StoredSettings textureFile = solidFile;
    textureFile.iSurface = 1;
    textureFile.bShadow = 0;
    textureFile.bGround = 1;
    TestDlg b;
    Open(b, textureFile);
    EXPECT_TRUE(BrowseEnabled(b, true));
    EXPECT_TRUE(ColoringEnabled(b, false));
    // With the shadow off the ground box cannot be changed, yet it still shows its stored value.
    EXPECT_FALSE(b.enabled(IDC_CHECK_GROUND));
    EXPECT_TRUE(b.checked(IDC_CHECK_GROUND));
}

TEST(OptionsDialog, ShadowEnablesGroundAndOkStoresBoth)
{
    TestDlg d;
    Open(d);
    // The ground has to be ticked first, as the next click turns the shadow off and disables this
    // box.
    d.click(IDC_CHECK_GROUND);
    d.click(IDC_CHECK_SHADOW);
    EXPECT_FALSE(d.enabled(IDC_CHECK_GROUND));
    EXPECT_TRUE(d.checked(IDC_CHECK_GROUND));
    d.click(platform::kIdOk);
    EXPECT_EQ(d.result(), platform::kIdOk);
    StoredSettings v = d.Values();
    EXPECT_EQ(v.bShadow, 0);
    // The tick of a disabled box is saved too, so the choice is back when the shadow is turned on
    // again.
    EXPECT_EQ(v.bGround, 1);
}

TEST(OptionsDialog, ScrollBars)
{
    // thumb matters only for the two thumb codes; 30 and -4 are pulled back to the ends, 10 and 1.
    // On this range a page is (1 + 10) / 10 = 1, the same as a line. EndScroll leaves the position
    // alone.
    struct {
        ScrollCode code;
        int from, thumb, want;
    } cases[] = {
        {ScrollCode::LineLeft, 5, 0, 4},   {ScrollCode::LineRight, 5, 0, 6}, {ScrollCode::PageLeft, 5, 0, 4},
        {ScrollCode::PageRight, 5, 0, 6},  {ScrollCode::PageRight, 10, 0, 10}, {ScrollCode::LineLeft, 1, 0, 1},
        {ScrollCode::ThumbTrack, 5, 30, 10}, {ScrollCode::ThumbPosition, 5, -4, 1}, {ScrollCode::Left, 5, 0, 1},
        {ScrollCode::Right, 5, 0, 10},     {ScrollCode::EndScroll, 7, 0, 7},
    };
    for (const auto& c : cases) {
        // A new dialog for each case, so both bars start from the case's own position.
        TestDlg d;
        StoredSettings s;
        s.iSpeed = c.from;
        s.iSize = c.from;
        Open(d, s);
        for (int id : {IDC_SCROLL_SPEED, IDC_SCROLL_SIZE}) {
            d.scroll(id, c.code, c.thumb);
            EXPECT_EQ(d.scroll_pos(id), c.want) << int(c.code) << " from " << c.from;
        }
    }
    // a page over a wider range is a tenth of lo + hi, truncated toward zero
    EXPECT_EQ(CSaverDlg::ScrollTo(ScrollCode::PageLeft, 50, 0, 0, 100), 40);
    // The step is 19 / 10, cut to 1, so 10 moves to 11.
    EXPECT_EQ(CSaverDlg::ScrollTo(ScrollCode::PageRight, 10, 0, 0, 19), 11);
    EXPECT_EQ(CSaverDlg::ScrollTo(ScrollCode::PageLeft, -10, 0, -15, 0), -9); // -15 / -10 truncates to 1
}

TEST(OptionsDialog, BrowseSetsThePathAndKeepsOtherChanges)
{
    TestDlg d;
    StoredSettings s;
    s.iSurface = 1;
    s.iTexStyle = 1;
    s.strBitmapFile = "/old.bmp";
    Open(d, s);
    // The shadow is on by default, so this click clears it. If browsing refilled the controls from
    // the stored settings, the tick would return and the check further down would fail.
    d.click(IDC_CHECK_SHADOW); // a change made before browsing
    d.answer.reset();
    d.click(IDC_BUTTON_TEXFILE);
    EXPECT_EQ(d.asked, 1);
    EXPECT_EQ(d.text(IDC_EDIT_TEXFILE), "/old.bmp"); // cancelled: path kept
    d.answer = "/pictures/new.bmp";
    d.click(IDC_BUTTON_TEXFILE);
    EXPECT_EQ(d.text(IDC_EDIT_TEXFILE), "/pictures/new.bmp");
    EXPECT_FALSE(d.checked(IDC_CHECK_SHADOW));
    d.click(platform::kIdOk);
    EXPECT_EQ(d.Values().strBitmapFile, "/pictures/new.bmp");
    EXPECT_EQ(d.Values().bShadow, 0);
}

// A stored value with no row in its list must neither fail nor pick a neighbour. The lists have 24
// colours, rows 0 to 23, so 24 is the first value past the end; the model list has two rows.
TEST(OptionsDialog, ColourOutsideTheListsShowsNoSelection)
{
    TestDlg d;
    StoredSettings s;
    s.iFrontColor = 24; // the empty row is in no list
    s.iBackColor = -9;
    s.iModel = 5;
    Open(d, s);
    EXPECT_EQ(d.selection(IDC_COMBO_FRONT), -1);
    EXPECT_EQ(d.selection(IDC_COMBO_BACK), -1);
    EXPECT_EQ(d.selection(IDC_COMBO_MODEL), -1);
    d.click(platform::kIdOk);
    // OK saves what the list shows, so the stored 24 is replaced by -1, the sign for no selection.
    EXPECT_EQ(d.Values().iFrontColor, -1);
}

// Clicks change the controls alone until OK copies them into the values, so after Cancel the
// shadow still has the setting it was opened with.
TEST(OptionsDialog, CancelKeepsTheMembers)
{
    TestDlg d;
    Open(d);
    d.click(IDC_RADIO_TEXTURE);
    d.click(IDC_CHECK_SHADOW);
    d.click(platform::kIdCancel);
    EXPECT_EQ(d.result(), platform::kIdCancel);
    EXPECT_EQ(d.Values().bShadow, 1);
}

TEST(Picture142, SixteenColoursOfCyanOnGrey)
{
    platform::Image p = Picture142();
    ASSERT_EQ(p.format(), platform::PixelFormat::Indexed8);
    int cyan = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            uint8_t i = p.row(y)[x];
            // Has to hold before the palette is read, since only the first 16 entries are filled
            // in.
            ASSERT_LT(i, 16);
            cyan += p.palette()[i] == 0x00FFFF || p.palette()[i] == 0x008080;
        }
    // The square covers about 88 by 88 = 7744 pixels, so the limit leaves ample room for the black
    // lines.
    EXPECT_GT(cyan, 3000);
    EXPECT_EQ(p.palette()[p.row(0)[0]], 0xC0C0C0u); // corners are background
}

} // namespace
