// OK in the dialog saves through WriteSettings: killed at any moment, Reelix.ini holds all
// the old values or all the new ones.
#include "app/Settings.h"

#include "kill_during_save.h"

#include <gtest/gtest.h>

using namespace reelix;

namespace {

// Two kinds of set that differ in every value; the film's name tells the set's number.
CSettings Set(int n)
{
    int odd = n % 2;
    return CSettings {"/films/" + std::to_string(n) + ".rlx", odd, !odd, odd, "left-" + std::to_string(n),
                      odd ? "10.0.0.1" : "right.example"};
}

} // namespace

TEST(SettingsKill, AKillDuringOkLeavesAllOldOrAllNewValues)
{
    const auto dir = std::filesystem::temp_directory_path() / ("reelix-kill-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto file = dir / "Reelix.ini";
    auto save = [&](int n) {
        platform::Profile p(file);
        return WriteSettings(p, Set(n), nullptr);
    };
    auto whole = [&]() -> std::string {
        if (!std::filesystem::exists(file))
            return "";
        CSettings got = ReadSaverSettings(platform::Profile(file));
        CSettings want = Set(std::atoi(got.strFile.c_str() + std::min<size_t>(7, got.strFile.size())));
        bool same = got.strFile == want.strFile && got.bBouncing == want.bBouncing && got.bFast == want.bFast &&
            got.bAutoReverse == want.bAutoReverse && got.strLeft == want.strLeft && got.strRight == want.strRight;
        return same ? "" : "values of two saves: " + got.strFile + ", " + got.strLeft;
    };
    EXPECT_EQ(KillDuringSaves(file, 100, save, whole), "");
    std::filesystem::remove_all(dir);
}
