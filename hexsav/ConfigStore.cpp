/*
 * Moves the settings between the profile's section and the two structs that the dialog and the
 * scene use, and describes the same keys as options of a run. The Number constants hold the
 * default and range of the numeric keys, so both readers and the writer apply the same limits. The
 * dialog's struct keeps raw control indices, while ReadSceneConf converts the quality index for
 * the scene and hands the model back separately.
 */
#include "Config.h"

#include "platform/profile.h"

using namespace store;

namespace {

// Each number's default and the values the dialog can store. Anything else (an edited
// file, a damaged registry) reads as the default, and is never written back.
struct Number {
    const char* key;
    int fallback, lowest, highest;
    int read(const platform::Profile& p) const { return p.get_int(kSection, key, fallback, lowest, highest); }
    // The write side of the same rule. A bad value becomes the default, not the nearest bound: a
    // speed of 11 is stored as 8, not 10.
    int valid(int value) const { return value >= lowest && value <= highest ? value : fallback; }
};
// The highest colour is 23, the last named material, so a stored index cannot select the empty row
// 24.
constexpr Number kBack{kBackColor, 10, 0, kMaterialNames - 1};
constexpr Number kFront{kFrontColor, 11, 0, kMaterialNames - 1};
constexpr Number kSurface{kSurfaceStyle, 0, 0, 1};
constexpr Number kQuality{kTextureQuality, 0, 0, 1};
constexpr Number kTexture{kTextureType, 0, 0, 1};
constexpr Number kShadowOn{kShadow, 1, 0, 1};
constexpr Number kGroundOn{kGround, 0, 0, 1};
constexpr Number kSpeedOf{kSpeed, 8, 1, 10};
constexpr Number kSizeOf{kSize, 10, 1, 10};
constexpr Number kModelOf{kModel, 1, 0, 1};

} // namespace

// The numbers fall back one by one, so a bad speed does not reset the size or the colours. The
// path is taken as it stands; whether it names a usable bitmap shows when the scene loads it.
StoredSettings ReadStoredSettings(const platform::Profile& p)
{
    StoredSettings s;
    s.iBackColor = kBack.read(p);
    s.iFrontColor = kFront.read(p);
    s.iSurface = kSurface.read(p);
    s.iTexQuality = kQuality.read(p);
    s.iTexStyle = kTexture.read(p);
    s.bShadow = kShadowOn.read(p);
    s.bGround = kGroundOn.read(p);
    s.iSpeed = kSpeedOf.read(p);
    s.iSize = kSizeOf.read(p);
    s.iModel = kModelOf.read(p);
    s.strBitmapFile = p.get_string(kSection, kBitmapFile, "");
    return s;
}

bool WriteStoredSettings(platform::Profile& p, const StoredSettings& s, std::string* error)
{
    // The values are gathered first and handed over in a single write, whose result goes straight
    // back to the caller.
    platform::ProfileWrites w;
    w.set_int(kSection, kBackColor, kBack.valid(s.iBackColor))
        .set_int(kSection, kFrontColor, kFront.valid(s.iFrontColor))
        .set_int(kSection, kSurfaceStyle, kSurface.valid(s.iSurface))
        .set_int(kSection, kTextureQuality, kQuality.valid(s.iTexQuality))
        .set_int(kSection, kTextureType, kTexture.valid(s.iTexStyle))
        .set_int(kSection, kShadow, kShadowOn.valid(s.bShadow))
        .set_int(kSection, kGround, kGroundOn.valid(s.bGround))
        .set_int(kSection, kSpeed, kSpeedOf.valid(s.iSpeed))
        .set_int(kSection, kSize, kSizeOf.valid(s.iSize))
        .set_int(kSection, kModel, kModelOf.valid(s.iModel))
        .set_string(kSection, kBitmapFile, s.strBitmapFile);
    return p.write(w, error);
}

_sceneconfstruct ReadSceneConf(const platform::Profile& p, int* model)
{
    _sceneconfstruct c;
    c.bShadow = kShadowOn.read(p);
    c.bGround = kGroundOn.read(p);
    c.bTexFromFile = kTexture.read(p);
    c.iSurfaceStyle = kSurface.read(p);
    // the store keeps the radio index: 0 is "Default quality", nearest-texel filtering
    c.bDefaultQuality = kQuality.read(p) == 0 ? 1 : 0;
    c.iBackColor = kBack.read(p);
    c.iFrontColor = kFront.read(p);
    c.iSpeed = kSpeedOf.read(p);
    c.iSize = kSizeOf.read(p);
    c.strBitmapFile = p.get_string(kSection, kBitmapFile, "");
    int m = kModelOf.read(p);
    // A caller that wants just the scene's record may pass null for the model.
    if (model)
        *model = m;
    return c;
}

platform::Profile SettingsProfile()
{
    // as the program that sets the registry key "Tremwell" and is titled "Zindor"
    return platform::registry_or_file_profile("Software\\Tremwell\\Zindor", "Tremwell/Zindor.ini");
}

const platform::SettingOptions& SettingOptions()
{
    using Kind = platform::SettingOption::Kind;
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const platform::SettingOptions options = [] {
        // The names in a choice list stand in the order of the stored values: cube is 0 and star
        // 1, as MakeScene expects, and the materials follow kMaterialNameList. Keep that order
        // when adding one. The bounds 1 and 10 for speed and size repeat those of kSpeedOf and
        // kSizeOf, so change them together.
        std::vector<std::string> materials(kMaterialNameList, kMaterialNameList + kMaterialNames);
        return platform::SettingOptions {
            {Kind::Choice, "model", kSection, kModel, 0, 0, {}, {"cube", "star"}, {}, "the model"},
            {Kind::Choice, "surface", kSection, kSurfaceStyle, 0, 0, {}, {"solid", "texture"}, {}, "coloured by the materials, or textured"},
            {Kind::Choice, "texture", kSection, kTextureType, 0, 0, {}, {"screen", "file"}, {}, "the texture: the desktop's top-left corner, or --bitmap"},
            {Kind::Text, "bitmap", kSection, kBitmapFile, 0, 0, {}, {}, "FILE", "the texture's bitmap file (.bmp)"},
            {Kind::Choice, "texture-quality", kSection, kTextureQuality, 0, 0, {}, {"default", "high"}, {}, "nearest texels, or smoothed"},
            {Kind::Choice, "front", kSection, kFrontColor, 0, 0, {}, materials, "MATERIAL", "front faces: a material's name or number 0..23"},
            {Kind::Choice, "back", kSection, kBackColor, 0, 0, {}, materials, "MATERIAL", "back faces, the same"},
            {Kind::Number, "speed", kSection, kSpeed, 1, 10, {}, {}, "N", "speed"},
            {Kind::Number, "size", kSection, kSize, 1, 10, {}, {}, "N", "size"},
            {Kind::Flag, "shadow", kSection, kShadow, 0, 0, "no-shadow", {}, {}, "a shadow under the model, or not"},
            {Kind::Flag, "ground", kSection, kGround, 0, 0, "no-ground", {}, {}, "a ground under the shadow, or not"},
        };
    }();
    return options;
}
