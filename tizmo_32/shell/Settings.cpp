/*
 * Moves the four settings between the profile file, the dialog's edit texts and the TizmoSettings
 * struct. Values are brought into range on the way in, by ReadSettings for the file and by
 * SettingsFromDialog for the dialog, while WriteSettings stores what it is given. The key names
 * must be the same in the option table, the reader and the writer, or a saved value would not be
 * found again.
 */
#include "shell/Settings.h"

#include "platform/profile.h"

#include <algorithm>
#include <climits>

namespace tizmo {

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const platform::SettingOptions& SettingOptions()
{
    using Kind = platform::SettingOption::Kind;
    // The dialog's limits: depths 0..256. Delay has none there; a day is plenty here.
    static const platform::SettingOptions options = {
        {Kind::Number, "delay", kSection, "Delay", 0, 86400, {}, {}, "N", "seconds between pictures"},
        {Kind::Number, "zmin", kSection, "Zmin", 0, 256, {}, {}, "N", "depth drawn with the full pattern width"},
        {Kind::Number, "zmax", kSection, "Zmax", 0, 256, {}, {}, "N", "depth drawn with the shortest repeat"},
        {Kind::Flag, "name", kSection, "Name", 0, 0, "no-name", {}, {}, "write the figure's title in the corner, or not"},
    };
    return options;
}

platform::Profile SettingsProfile() { return platform::settings_profile(kProfileFile); }

TizmoSettings ReadSettings(const platform::Profile& profile)
{
    TizmoSettings s;
    s.Delay = std::max(0, profile.get_int(kSection, "Delay", 10));
    // Depths the dialog cannot store read as the defaults.
    s.Zmax = profile.get_int(kSection, "Zmax", 63, 0, 256);
    s.Zmin = profile.get_int(kSection, "Zmin", 0, 0, 256);
    s.Name = profile.get_int(kSection, "Name", 1, 0, 1);
    return s;
}

bool WriteSettings(platform::Profile& profile, const TizmoSettings& s, std::string* error)
{
    // All four values are gathered first and handed over in one write, so a single result covers
    // them.
    platform::ProfileWrites w;
    w.set_string(kSection, "Delay", std::to_string(s.Delay))
        .set_string(kSection, "Zmax", std::to_string(s.Zmax))
        .set_string(kSection, "Zmin", std::to_string(s.Zmin))
        .set_string(kSection, "Name", std::to_string(s.Name));
    return profile.write(w, error);
}

// Text after the digits is ignored: "12abc" gives 12, while "- 5" gives 0 because a blank follows
// the sign.
int LeadingInt(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    long long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        // Capping at each digit keeps the long long from overflowing on long input. The cap is
        // INT_MAX + 1 so that "-2147483648" still gives INT_MIN; without a minus the final clamp
        // brings it down to INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

TizmoSettings SettingsFromDialog(std::string_view delay, std::string_view zmax, std::string_view zmin, bool name)
{
    // The edits hold at most 63 characters.
    TizmoSettings s;
    s.Delay = std::max(0, LeadingInt(delay.substr(0, 63)));
    s.Zmax = std::clamp(LeadingInt(zmax.substr(0, 63)), 0, 256);
    s.Zmin = std::clamp(LeadingInt(zmin.substr(0, 63)), 0, 256);
    // Done after clamping, so Zmin <= Zmax holds in the result: Zmax "10" with Zmin "300" becomes
    // Zmax 256 and Zmin 10.
    if (s.Zmax < s.Zmin)
        std::swap(s.Zmax, s.Zmin);
    s.Name = name ? 1 : 0;
    return s;
}

} // namespace tizmo
