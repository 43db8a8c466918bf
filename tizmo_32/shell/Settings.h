// The four settings in "tizmoscr.ini", section "Settings", and what the dialog stores.
#pragma once

#include "platform/setting_options.h"

#include <string>
#include <string_view>

namespace platform {
class Profile;
}

namespace tizmo {

struct TizmoSettings {
    int Delay = 10;
    int Zmax = 63;
    int Zmin = 0;
    int Name = 1;
};

constexpr const char* kProfileFile = "tizmo_32/tizmoscr.ini";
constexpr const char* kSection = "Settings";

// The four settings as options of a run: --delay, --zmin, --zmax, --name / --no-name.
const platform::SettingOptions& SettingOptions();

// The file under ${XDG_CONFIG_HOME:-$HOME/.config}.
platform::Profile SettingsProfile();

// Missing keys give the defaults, and so do depths outside 0..256 and a Name other than 0
// or 1. A negative Delay waits 0 seconds (as the dialog would store it).
TizmoSettings ReadSettings(const platform::Profile& profile);

// Writes "Delay", "Zmax", "Zmin" and "Name" in that order. False, with the reason in
// *error, when the file cannot be written.
bool WriteSettings(platform::Profile& profile, const TizmoSettings& settings, std::string* error);

// The leading decimal integer of an edit's text (blanks, a sign, digits), 0 when there is
// none; saturates instead of overflowing.
int LeadingInt(std::string_view text);

// What OK makes of the three edit texts and the check box.
TizmoSettings SettingsFromDialog(std::string_view delay, std::string_view zmax, std::string_view zmin, bool name);

} // namespace tizmo
