#pragma once

#include "platform/setting_options.h"

#include <string>

// What the user chose, as the scene gets it. The host fills it from the store when a
// scene window is made; nothing here is cached between runs.
struct _sceneconfstruct {
    int iSurfaceStyle = 0;   // 1 textured, 0 solid
    int bShadow = 1;
    int bGround = 0;         // drawn only with a shadow
    int iBackColor = 10;     // row of vMat
    int iFrontColor = 11;
    int bDefaultQuality = 1; // 1 nearest-texel filtering, 0 linear
    int bTexFromFile = 0;    // 1 bitmap file, 0 screen capture
    int iSpeed = 8;          // 1..10
    int iSize = 10;          // 1..10
    std::string strBitmapFile;
};

// ambient rgb, diffuse rgb, specular rgb, shininess as a fraction of 128
constexpr int kMaterialCount = 25;
constexpr int kMaterialNames = 24; // row 24 (all zeros) is in no list
extern const float vMat[kMaterialCount][10];
extern const char* const kMaterialNameList[kMaterialNames];
constexpr int kPearl = 3;
constexpr int kBlackRubber = 18;

// A stored index the dialog never writes (an edited file) gets the empty row 24.
const float* MaterialRow(int index);

extern const char* const kModelNames[2];

// The store: section "Config" of Tremwell/Zindor.ini under the user's config folder (of
// HKEY_CURRENT_USER\Software\Tremwell\Zindor on Windows).
namespace store {
constexpr const char* kSection = "Config";
constexpr const char* kSurfaceStyle = "Surface Style";
constexpr const char* kTextureQuality = "Texture Quality";
constexpr const char* kTextureType = "Texture Type";
constexpr const char* kBitmapFile = "Bitmap File";
constexpr const char* kFrontColor = "Front Color";
constexpr const char* kBackColor = "Back Color";
constexpr const char* kSpeed = "Speed";
constexpr const char* kSize = "Size";
constexpr const char* kShadow = "Shadow";
constexpr const char* kGround = "Ground";
constexpr const char* kModel = "Model";
} // namespace store

// The raw values the dialog shows and stores: radio and combo indices, scroll positions,
// check states, the path.
struct StoredSettings {
    int iBackColor = 10;
    int iFrontColor = 11;
    int iSurface = 0;
    int iTexQuality = 0;
    int iTexStyle = 0;
    int bShadow = 1;
    int bGround = 0;
    int iSpeed = 8;
    int iSize = 10;
    int iModel = 1;
    std::string strBitmapFile;
};

// Values the dialog cannot store (a Model of 7, a Size of 0) read as the defaults.
StoredSettings ReadStoredSettings(const platform::Profile& profile);
// Writes the eleven values in one save, an invalid one as its default; false (with the
// reason) when the file cannot be written.
bool WriteStoredSettings(platform::Profile& profile, const StoredSettings& values, std::string* error);

// The scene's record and the model, read in the order the host window reads them.
_sceneconfstruct ReadSceneConf(const platform::Profile& profile, int* model);

// Tremwell/Zindor.ini in the user's config folder; the registry key on Windows.
platform::Profile SettingsProfile();

// The eleven values as options of a run (--model, --surface, ... --ground), stored as the
// dialog stores them.
const platform::SettingOptions& SettingOptions();
