#pragma once

#include "platform/dialog.h"
#include "platform/image.h"

// What the program carries inside itself: the options dialog, its picture, the names.
namespace res {

constexpr const char* kSaverName = " Zindor";        // string 1, as the host lists it
constexpr const char* kAppTitle = "Zindor";          // string 57344; names the settings file
constexpr const char* kFileDescription = "Zindor Screen Saver";
constexpr const char* kProductVersion = "1.1";
constexpr const char* kSaverClass = "WindowsScreenSaverClass";
constexpr const char* kSceneClass = "ZindorClass";

enum Id {
    IDC_GROUP_SURFACE = 1003,
    IDC_RADIO_SOLID = 1004,
    IDC_RADIO_TEXTURE = 1005,
    IDC_GROUP_QUALITY = 1007,
    IDC_RADIO_DEFAULT_QUALITY = 1008,
    IDC_RADIO_HIGH_QUALITY = 1009,
    IDC_GROUP_TEXSTYLE = 1011,
    IDC_RADIO_TEXSCREEN = 1012,
    IDC_RADIO_TEXFILE = 1013,
    IDC_BUTTON_TEXFILE = 1014,
    IDC_CHECK_SHADOW = 1015,
    IDC_GROUP_COLORING = 1016,
    IDC_CHECK_GROUND = 1017,
    IDC_COMBO_FRONT = 1018,
    IDC_COMBO_BACK = 1019,
    IDC_EDIT_TEXFILE = 1020,
    IDC_STATIC_FRONT = 1021,
    IDC_STATIC_BACK = 1022,
    IDC_SCROLL_SPEED = 1023,
    IDC_STATIC_MODEL = 1024,
    IDC_SCROLL_SIZE = 1025,
    IDC_COMBO_MODEL = 1026,
    IDB_PICTURE = 142,
    IDD_OPTIONS = 133,
};

// Dialog 133.
platform::DialogTemplate OptionsDialog();
// Bitmap 142: 140 x 146, 16 colours, a tilted cyan square cut into triangles.
platform::Image Picture142();

} // namespace res
