/*
 * Checks how the saver's settings dialog turns scroll-bar actions into a speed from 1 to 100, and
 * when that speed reaches the ini file. One table test drives the function SpeedAfterScroll with
 * raw codes. The fixture tests build a ConfigDialog over a Profile on a temporary file, call
 * init(), feed in scrolls or clicks, and read back texts, bar position and Speed(). Where a stored
 * speed matters, the ini file is written before the dialog is built.
 */
#include "saver/ConfigDialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using kvsave::ConfigDialog;
using kvsave::SpeedAfterScroll;
using platform::ScrollCode;

TEST(SpeedAfterScroll, CodesAndClamping)
{
    // An empty result differs from an unchanged speed: codes 5 and 8 must yield no value at all,
    // while codes outside the known range, such as 9 and 1234, must hand the old speed back.
    struct Case {
        int speed, code, thumb;
        std::optional<int> result;
    };
    const Case cases[] = {
        {50, 0, 0, 49},   {50, 2, 0, 49},  {50, 1, 0, 51},    {50, 3, 0, 51},
        {1, 0, 0, 1},     {1, 2, 0, 1},    {100, 1, 0, 100},  {100, 3, 0, 100},
        {50, 4, 73, 73},  {50, 4, 0, 1},   {50, 4, 500, 100},
        {50, 5, 73, std::nullopt}, {50, 8, 0, std::nullopt},
        {50, 6, 0, 1},    {50, 7, 0, 100}, {50, 9, 0, 50},    {50, 1234, 0, 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpeedAfterScroll(c.speed, c.code, c.thumb), c.result)
            << "speed " << c.speed << " code " << c.code;
}

namespace {

class ConfigDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's own name goes into the file name, so two tests of this fixture do not share a
        // file.
        file = std::filesystem::temp_directory_path() /
               (std::string("kvsave-dialog-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                ".ini");
        // A leftover from an aborted run would break the tests that count on starting without a
        // file.
        std::filesystem::remove(file);
    }
    void TearDown() override { std::filesystem::remove(file); }
    std::string Contents() const
    {
        std::ifstream in(file);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::filesystem::path file;
};

} // namespace

TEST_F(ConfigDialogTest, ShowsTitleNoticeAndSpeed)
{
    std::ofstream(file) << "[settings]\nspeed=250\n";
    ConfigDialog dialog{platform::Profile(file), "ORCHID1|Une scene de demonstration"};
    dialog.init();
    EXPECT_EQ(dialog.text(kvsave::kIdTitle), "ORCHID1");
    EXPECT_EQ(dialog.text(kvsave::kIdNotice), "Une scene de demonstration");
    EXPECT_EQ(dialog.scroll_range(kvsave::kIdSpeedBar), std::make_pair(1, 100));
    EXPECT_EQ(dialog.scroll_pos(kvsave::kIdSpeedBar), 100); // 250 is out of range
    const auto* title = dialog.find_state(kvsave::kIdTitle);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->font_family, "Times New Roman");
    EXPECT_TRUE(title->font_italic);
    EXPECT_FALSE(title->font_bold);
}

TEST_F(ConfigDialogTest, WithoutABarItIsAllTitle)
{
    ConfigDialog dialog{platform::Profile(file), "Rien que le titre"};
    dialog.init();
    EXPECT_EQ(dialog.text(kvsave::kIdTitle), "Rien que le titre");
    EXPECT_EQ(dialog.text(kvsave::kIdNotice), "");
}

TEST_F(ConfigDialogTest, ScrollBarKeysAndClicks)
{
    // Starting at the top lets the first scroll check the upper limit without stepping up to it.
    std::ofstream(file) << "[settings]\nspeed=100\n";
    ConfigDialog dialog{platform::Profile(file), "T|N"};
    dialog.init();
    dialog.scroll(kvsave::kIdSpeedBar, ScrollCode::PageRight); // past the right end at 100
    EXPECT_EQ(dialog.Speed(), 100);
    dialog.scroll(kvsave::kIdSpeedBar, ScrollCode::Left); // Home
    EXPECT_EQ(dialog.Speed(), 1);
    EXPECT_EQ(dialog.scroll_pos(kvsave::kIdSpeedBar), 1);
    dialog.scroll(kvsave::kIdSpeedBar, ScrollCode::LineLeft);
    EXPECT_EQ(dialog.Speed(), 1);
    dialog.scroll(kvsave::kIdSpeedBar, ScrollCode::ThumbTrack, 60); // dragging: not yet
    EXPECT_EQ(dialog.Speed(), 1);
    dialog.scroll(kvsave::kIdSpeedBar, ScrollCode::ThumbPosition, 60);
    EXPECT_EQ(dialog.Speed(), 60);
    dialog.scroll(kvsave::kIdSpeedBar, ScrollCode::Right); // End
    EXPECT_EQ(dialog.Speed(), 100);
    EXPECT_EQ(dialog.scroll_pos(kvsave::kIdSpeedBar), 100);
}

TEST_F(ConfigDialogTest, OkWritesEvenWhenUnchangedAndCancelWritesNothing)
{
    {
        // With no file the speed starts at 100, so one step left makes it 99. Cancel therefore has
        // a real change to drop, and the missing file afterwards proves that it was dropped.
        ConfigDialog dialog{platform::Profile(file), "T|N"};
        dialog.init();
        dialog.scroll(kvsave::kIdSpeedBar, ScrollCode::LineLeft);
        dialog.click(platform::kIdCancel);
        EXPECT_TRUE(dialog.ended());
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    {
        // The file still does not exist here, so the stored 100 can come only from OK, although
        // the bar was not touched.
        ConfigDialog dialog{platform::Profile(file), "T|N"};
        dialog.init();
        dialog.click(platform::kIdOk);
        EXPECT_TRUE(dialog.ended());
        EXPECT_EQ(dialog.result(), platform::kIdOk);
        EXPECT_EQ(platform::Profile(file).get_string("settings", "speed", ""), "100");
    }
}
