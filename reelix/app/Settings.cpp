#include "app/Settings.h"

#include "platform/profile.h"

namespace reelix {

namespace {

CSettings Read(const platform::Profile& profile, int nBouncingDefault)
{
    CSettings s;
    s.strFile = profile.get_string("Film", "Name", "");
    s.bBouncing = profile.get_int("Config", "Bouncing", nBouncingDefault);
    s.bFast = profile.get_int("Config", "Fast", 0);
    s.bAutoReverse = profile.get_int("Config", "AutoReverse", 0);
    s.strLeft = profile.get_string("Network", "Left", "");
    s.strRight = profile.get_string("Network", "Right", "");
    return s;
}

} // namespace

platform::Profile SettingsProfile()
{
    return platform::settings_profile("reelix/Reelix.ini");
}

const platform::SettingOptions& SettingOptions()
{
    using Kind = platform::SettingOption::Kind;
    static const platform::SettingOptions options = {
        {Kind::Text, "film", "Film", "Name", 0, 0, {}, {}, "FILE", "the animation (.rlx) to play"},
        {Kind::Flag, "bouncing", "Config", "Bouncing", 0, 0, "wandering", {}, {}, "the picture's motion"},
        {Kind::Flag, "fast", "Config", "Fast", 0, 0, "no-fast", {}, {}, "step as fast as it can, or at the film's rate"},
        {Kind::Flag, "auto-reverse", "Config", "AutoReverse", 0, 0, "no-auto-reverse", {}, {}, "mirror the picture while it travels left, or not"},
        {Kind::Text, "left", "Network", "Left", 0, 0, {}, {}, "HOST", "the computer to the left (name or address)"},
        {Kind::Text, "right", "Network", "Right", 0, 0, {}, {}, "HOST", "the computer to the right"},
    };
    return options;
}

CSettings ReadSaverSettings(const platform::Profile& profile)
{
    return Read(profile, 0);
}

CSettings ReadDialogSettings(const platform::Profile& profile)
{
    return Read(profile, 1);
}

bool WriteSettings(platform::Profile& profile, const CSettings& s, std::string* pError)
{
    return profile.write_int("Config", "Fast", s.bFast, pError)
        && profile.write_string("Film", "Name", s.strFile, pError)
        && profile.write_int("Config", "Bouncing", s.bBouncing, pError)
        && profile.write_int("Config", "AutoReverse", s.bAutoReverse, pError)
        && profile.write_string("Network", "Left", s.strLeft, pError)
        && profile.write_string("Network", "Right", s.strRight, pError);
}

} // namespace reelix
