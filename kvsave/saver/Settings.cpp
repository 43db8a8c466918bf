/*
 * Keeps the speed as decimal text in the settings profile and describes the matching command-line
 * option, with the same limits of 1 and 100 in both.
 */
#include "saver/Settings.h"

#include <cstdio>

namespace kvsave {

const platform::SettingOptions& SettingOptions()
{
    static const platform::SettingOptions options = {
        {platform::SettingOption::Kind::Number, "speed", "settings", "speed", 1, 100, {}, {}, "N", "playing speed, 100 the fastest"},
    };
    return options;
}

platform::Profile SettingsProfile()
{
    return platform::settings_profile("kvsave/kvss.ini");
}

int ReadSpeed(const platform::Profile& profile)
{
    const int speed = profile.get_int("settings", "speed", kDefaultSpeed);
    // Out-of-range values are replaced, not clamped: 0 gives 100, not 1.
    return speed >= 1 && speed <= 100 ? speed : kDefaultSpeed;
}

bool WriteSpeed(platform::Profile& profile, int speed, std::string* error)
{
    // Enough for a 64-bit long: 20 characters with the sign, plus the terminator.
    char text[24];
    std::snprintf(text, sizeof text, "%ld", long(speed));
    return profile.write_string("settings", "speed", text, error);
}

} // namespace kvsave
