// The dialog templates "IDD_CONFIGURE" and 100, as the program carries them.
#pragma once

#include "platform/dialog.h"

namespace tizmo {

constexpr int kIdCredits = 101;
constexpr int kIdDelay = 102;
constexpr int kIdZmin = 103;
constexpr int kIdZmax = 104;
constexpr int kIdShowName = 105;

platform::DialogTemplate ConfigureTemplate(); // "IDD_CONFIGURE"
platform::DialogTemplate CreditsTemplate();   // 100

} // namespace tizmo
