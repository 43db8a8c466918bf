/*
 * Checks how the speed setting is read from and written to an ini file through platform::Profile.
 * Each test works in a temporary directory of its own, which is emptied before the test and
 * removed after it.
 */
#include "saver/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() /
              ("kvsave-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        file = dir / "kvss.ini";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void Write(const std::string& text) { std::ofstream(file) << text; }

    std::filesystem::path dir, file;
};

} // namespace

TEST_F(SettingsTest, SpeedOutsideOneToHundredIsHundred)
{
    struct Case {
        const char* text;
        int speed;
    };
    // Bad values fall back to 100 and are not moved to the nearest limit: 0 and -5 give 100, not
    // 1. Section and key names match in any letter case.
    const Case cases[] = {
        {"", 100},
        {"[settings]\n", 100},
        {"[settings]\nspeed=1\n", 1},
        {"[settings]\nspeed=37\n", 37},
        {"[Settings]\nSPEED=100\n", 100},
        {"[settings]\nspeed=0\n", 100},
        {"[settings]\nspeed=-5\n", 100},
        {"[settings]\nspeed=250\n", 100},
        {"[settings]\nspeed=fast\n", 100},
        {"[other]\nspeed=5\n", 100},
    };
    for (const Case& c : cases) {
        Write(c.text);
        EXPECT_EQ(kvsave::ReadSpeed(platform::Profile(file)), c.speed) << c.text;
    }
}

TEST_F(SettingsTest, MissingFileGivesHundredAndWritingCreatesIt)
{
    platform::Profile profile(file);
    EXPECT_EQ(kvsave::ReadSpeed(profile), 100);
    // The same Profile object has already been read while the file was missing, so the reads below
    // also show that it sees its own write.
    ASSERT_TRUE(kvsave::WriteSpeed(profile, 42));
    EXPECT_EQ(profile.get_string("settings", "speed", ""), "42");
    EXPECT_EQ(kvsave::ReadSpeed(profile), 42);
}
