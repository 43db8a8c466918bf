/*
 * Reads and writes the settings by section and key, and describes the same keys as command-line
 * options. The names in Read, SettingOptions and WriteSettings have to agree, or an option or a
 * saved value would go unread. Saver and dialog share Read and differ in the Bouncing default they
 * pass.
 */
#include "app/Settings.h"

#include "platform/profile.h"

namespace reelix {

namespace {

CSettings Read(const platform::Profile& profile, int nBouncingDefault)
{
    CSettings s;
    s.strFile = profile.get_string("Film", "Name", "");
    // A check box stores 0 or 1; anything else reads as the default.
    s.bBouncing = profile.get_int("Config", "Bouncing", nBouncingDefault, 0, 1);
    s.bFast = profile.get_int("Config", "Fast", 0, 0, 1);
    s.bAutoReverse = profile.get_int("Config", "AutoReverse", 0, 0, 1);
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
    // A flag also names its opposite, so --bouncing and --wandering set the one key Bouncing to 1
    // and to 0. The table is built once, and the returned reference stays good until the program
    // ends.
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
    platform::ProfileWrites w;
    // Values equal to a default are written as well. Once the dialog has stored Bouncing, the
    // saver and the dialog read the same value and their differing defaults no longer matter.
    w.set_int("Config", "Fast", s.bFast)
        .set_string("Film", "Name", s.strFile)
        .set_int("Config", "Bouncing", s.bBouncing)
        .set_int("Config", "AutoReverse", s.bAutoReverse)
        .set_string("Network", "Left", s.strLeft)
        .set_string("Network", "Right", s.strRight);
    return profile.write(w, pError);
}

} // namespace reelix
