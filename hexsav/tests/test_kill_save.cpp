// OK in the dialog saves through WriteStoredSettings: killed at any moment, the store holds
// all the old values or all the new ones.
#include "Config.h"

#include "kill_during_save.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

namespace {

// Two sets that differ in every value; the bitmap's name tells the set's number.
StoredSettings Set(int n)
{
    StoredSettings s;
    // The parity of n alone picks the ten plain values, so two saves in a row differ in all of
    // them, while saves 3 and 5 differ only in the bitmap's name.
    bool odd = n % 2;
    s.iBackColor = odd ? 3 : 20;
    s.iFrontColor = odd ? 4 : 21;
    s.iSurface = odd;
    s.iTexQuality = odd;
    s.iTexStyle = odd;
    s.bShadow = !odd;
    s.bGround = odd;
    s.iSpeed = odd ? 2 : 9;
    s.iSize = odd ? 3 : 7;
    s.iModel = odd ? 0 : 1;
    s.strBitmapFile = "/pictures/" + std::to_string(n) + ".bmp";
    return s;
}

} // namespace

TEST(StoreKill, AKillDuringOkLeavesAllOldOrAllNewValues)
{
    const auto dir = std::filesystem::path(::testing::TempDir()) / ("hexsav_kill_" + std::to_string(::getpid()));
    // A store left by an earlier run would be taken for a result of this one.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto file = dir / "Zindor.ini";
    auto save = [&](int n) {
        platform::Profile p(file);
        return WriteStoredSettings(p, Set(n), nullptr);
    };
    // Gives an empty string when the store holds one complete save, otherwise a description of the
    // mixture.
    auto whole = [&]() -> std::string {
        // No file is a valid old state: the kill may come before the first save is complete.
        if (!std::filesystem::exists(file))
            return "";
        StoredSettings got = ReadStoredSettings(platform::Profile(file));
        // "/pictures/" has 10 characters, so "/pictures/37.bmp" gives 37. The min keeps the
        // pointer inside a shorter name; an empty one gives 0 and then fails the comparison of
        // names.
        int n = std::atoi(got.strBitmapFile.c_str() + std::min<size_t>(10, got.strBitmapFile.size()));
        StoredSettings want = Set(n);
        bool same = got.iBackColor == want.iBackColor && got.iFrontColor == want.iFrontColor &&
            got.iSurface == want.iSurface && got.iTexQuality == want.iTexQuality && got.iTexStyle == want.iTexStyle &&
            got.bShadow == want.bShadow && got.bGround == want.bGround && got.iSpeed == want.iSpeed &&
            got.iSize == want.iSize && got.iModel == want.iModel && got.strBitmapFile == want.strBitmapFile;
        return same ? "" : "values of two saves: bitmap " + got.strBitmapFile + ", speed " + std::to_string(got.iSpeed);
    };
    EXPECT_EQ(KillDuringSaves(file, 100, save, whole), "");
    std::filesystem::remove_all(dir);
}
