/*
 * Checks how settings travel between an ini file and the two structures that hold them.
 * ReadSceneConf gives the converted record that a scene draws with, while ReadStoredSettings and
 * WriteStoredSettings deal in the raw values of the dialog. A test starts without a file, then
 * either writes ini text by hand or saves through the code, and compares what is read back.
 */
#include "Config.h"

#include "platform/profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class Store : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test runs that go on side by side out of each other's folder.
        dir = std::filesystem::path(::testing::TempDir()) / ("hexsav_store_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        file = dir / "Zindor.ini";
        // A run that died before TearDown may have left a file under a process id that is now used
        // again.
        std::filesystem::remove(file);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void Write(const std::string& text) { std::ofstream(file) << text; }

    std::filesystem::path dir, file;
};

TEST_F(Store, EmptyStoreGivesTheDefaults)
{
    platform::Profile p(file);
    // No model has the number -1, so the 1 below must have been written by ReadSceneConf.
    int model = -1;
    _sceneconfstruct c = ReadSceneConf(p, &model);
    EXPECT_EQ(model, 1);
    EXPECT_EQ(c.iSurfaceStyle, 0);
    EXPECT_EQ(c.bShadow, 1);
    EXPECT_EQ(c.bGround, 0);
    EXPECT_EQ(c.iFrontColor, 11);
    EXPECT_EQ(c.iBackColor, 10);
    EXPECT_EQ(c.bDefaultQuality, 1);
    EXPECT_EQ(c.bTexFromFile, 0);
    EXPECT_EQ(c.iSpeed, 8);
    EXPECT_EQ(c.iSize, 10);
    EXPECT_EQ(c.strBitmapFile, "");
    StoredSettings s = ReadStoredSettings(p);
    EXPECT_EQ(s.iModel, 1);
    // The raw index runs the other way from the record: 0 here is bDefaultQuality 1 there.
    EXPECT_EQ(s.iTexQuality, 0);
}

TEST_F(Store, RecordConversions)
{
    struct {
        const char* text;
        int surface, quality, fromFile;
    } cases[] = {
        {"Surface Style=1\nTexture Quality=0\nTexture Type=1\n", 1, 1, 1},
        {"Surface Style=0\nTexture Quality=1\nTexture Type=0\n", 0, 0, 0},
        // values the dialog cannot store read as the defaults
        {"Surface Style=7\nTexture Quality=-1\nTexture Type=-3\n", 0, 1, 0},
    };
    for (const auto& c : cases) {
        Write(std::string("[Config]\n") + c.text);
        // The model pointer may be null when the caller wants the record alone.
        _sceneconfstruct r = ReadSceneConf(platform::Profile(file), nullptr);
        EXPECT_EQ(r.iSurfaceStyle, c.surface) << c.text;
        EXPECT_EQ(r.bDefaultQuality, c.quality) << c.text;
        EXPECT_EQ(r.bTexFromFile, c.fromFile) << c.text;
    }
}

TEST_F(Store, OutOfRangeValuesReadAsDefaultsAndAreNeverWritten)
{
    // A stored Model of 7 ended /s, and the dialog then stored 0xFFFFFFFF.
    Write("[Config]\nShadow=5\nGround=-1\nFront Color=99\nBack Color=4294967295\nSpeed=2147483647\n"
          "Size=0\nModel=7\nBitmap File=/home/u/pic.bmp\n");
    platform::Profile p(file);
    int model = 0;
    _sceneconfstruct r = ReadSceneConf(p, &model);
    EXPECT_EQ(r.bShadow, 1);
    EXPECT_EQ(r.bGround, 0);
    EXPECT_EQ(r.iFrontColor, 11);
    // 4294967295 is 2^32 - 1, the bits of a 32-bit -1; read either way it lies outside 0 to 23.
    EXPECT_EQ(r.iBackColor, 10);
    EXPECT_EQ(r.iSpeed, 8);
    EXPECT_EQ(r.iSize, 10);
    EXPECT_EQ(model, 1);
    EXPECT_EQ(r.strBitmapFile, "/home/u/pic.bmp");
    StoredSettings s = ReadStoredSettings(p);
    EXPECT_EQ(s.iModel, 1);
    EXPECT_EQ(s.iFrontColor, 11);
    EXPECT_EQ(s.iBackColor, 10);
    // In range at the edges.
    Write("[Config]\nFront Color=23\nBack Color=0\nSpeed=1\nSize=10\nModel=0\n");
    s = ReadStoredSettings(platform::Profile(file));
    EXPECT_EQ(s.iFrontColor, 23);
    EXPECT_EQ(s.iBackColor, 0);
    EXPECT_EQ(s.iSpeed, 1);
    EXPECT_EQ(s.iSize, 10);
    EXPECT_EQ(s.iModel, 0);

    // What the dialog had without a choice (CB_ERR) is stored as the default.
    s.iModel = -1;
    // One past the last colour, 23, as the speed of 0 is one below the slowest.
    s.iFrontColor = 24;
    s.iSpeed = 0;
    platform::Profile out(file);
    // Values out of range do not make the save fail; they are replaced one by one.
    ASSERT_TRUE(WriteStoredSettings(out, s, nullptr));
    StoredSettings back = ReadStoredSettings(platform::Profile(file));
    EXPECT_EQ(back.iModel, 1);
    EXPECT_EQ(back.iFrontColor, 11);
    EXPECT_EQ(back.iSpeed, 8);
}

TEST_F(Store, WritesTheElevenRawValues)
{
    platform::Profile p(file);
    StoredSettings s;
    // None of the eleven values set here is its default, so one lost on the way would show.
    s.iBackColor = 3;
    s.iFrontColor = 4;
    s.iSurface = 1;
    s.iTexQuality = 1;
    s.iTexStyle = 1;
    s.bShadow = 0;
    s.bGround = 1;
    s.iSpeed = 2;
    s.iSize = 5;
    s.iModel = 0;
    s.strBitmapFile = "/tmp/x y.bmp";
    ASSERT_TRUE(WriteStoredSettings(p, s, nullptr));
    StoredSettings back = ReadStoredSettings(p);
    EXPECT_EQ(back.iBackColor, 3);
    EXPECT_EQ(back.iFrontColor, 4);
    EXPECT_EQ(back.iSurface, 1);
    EXPECT_EQ(back.iTexQuality, 1);
    EXPECT_EQ(back.iTexStyle, 1);
    EXPECT_EQ(back.bShadow, 0);
    EXPECT_EQ(back.bGround, 1);
    EXPECT_EQ(back.iSpeed, 2);
    EXPECT_EQ(back.iSize, 5);
    EXPECT_EQ(back.iModel, 0);
    EXPECT_EQ(back.strBitmapFile, "/tmp/x y.bmp");
    // the raw quality index 1 ("High quality") is linear filtering in the record
    EXPECT_EQ(ReadSceneConf(p, nullptr).bDefaultQuality, 0);
}

} // namespace
