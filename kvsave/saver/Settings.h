#pragma once
// The one setting, the speed: "speed" in section "settings" of kvss.ini.

#include "platform/profile.h"
#include "platform/setting_options.h"

#include <string>

namespace kvsave {

constexpr int kDefaultSpeed = 100;

// The speed as an option of a run: --speed N.
const platform::SettingOptions& SettingOptions();

// kvsave/kvss.ini under the user's configuration folder.
platform::Profile SettingsProfile();

// 1 to 100; a missing value and anything outside that range give 100.
int ReadSpeed(const platform::Profile& profile);
// Written as decimal text even when unchanged.
bool WriteSpeed(platform::Profile& profile, int speed, std::string* error = nullptr);

} // namespace kvsave
