#pragma once
// The six settings of the player saver, kept in reelix/Reelix.ini.

#include "platform/profile.h"
#include "platform/setting_options.h"

#include <filesystem>
#include <string>

namespace reelix {

struct CSettings {
    std::string strFile;   // "Film"/"Name"
    int bBouncing = 0;     // "Config"/"Bouncing"
    int bFast = 0;         // "Config"/"Fast"
    int bAutoReverse = 0;  // "Config"/"AutoReverse"
    std::string strLeft;   // "Network"/"Left"
    std::string strRight;  // "Network"/"Right"
};

// reelix/Reelix.ini among the user's settings (on Windows under %APPDATA%, read from the
// Windows folder while an older copy's file is the only one).
platform::Profile SettingsProfile();

// The six settings as options of a run: --film, --bouncing / --wandering, --fast /
// --no-fast, --auto-reverse / --no-auto-reverse, --left, --right.
const platform::SettingOptions& SettingOptions();

// The saver and the dialog differ in one default: until the settings were saved once the
// saver wanders while the dialog offers Bouncing.
CSettings ReadSaverSettings(const platform::Profile& profile);
CSettings ReadDialogSettings(const platform::Profile& profile);
// In the dialog's order. False, with the reason, when the file cannot be written.
bool WriteSettings(platform::Profile& profile, const CSettings& settings, std::string* pError);

} // namespace reelix
