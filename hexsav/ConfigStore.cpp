/*
 * Moves the settings between the store and two records: the raw numbers of the dialog and the
 * values the scene draws with. ReadStoredSettings and WriteStoredSettings cover the same eleven
 * keys, while ReadSceneConf reads those keys too but turns three radio indices into flags and
 * hands the model back separately. SettingsProfile picks where the store lives, and SettingOptions
 * describes the same keys as command-line options. Both readers carry their own defaults, which
 * have to agree, or the dialog and the scene would differ when a key is absent.
 */
#include "Config.h"

#include "platform/profile.h"

using namespace store;

StoredSettings ReadStoredSettings(const platform::Profile& p)
{
    StoredSettings s;
    // Numbers are passed on as stored, with no range check here; the second figure is used when
    // the key gives none.
    s.iBackColor = p.get_int(kSection, kBackColor, 10);
    s.iFrontColor = p.get_int(kSection, kFrontColor, 11);
    s.iSurface = p.get_int(kSection, kSurfaceStyle, 0);
    s.iTexQuality = p.get_int(kSection, kTextureQuality, 0);
    s.iTexStyle = p.get_int(kSection, kTextureType, 0);
    s.bShadow = p.get_int(kSection, kShadow, 1);
    s.bGround = p.get_int(kSection, kGround, 0);
    s.iSpeed = p.get_int(kSection, kSpeed, 8);
    s.iSize = p.get_int(kSection, kSize, 10);
    s.iModel = p.get_int(kSection, kModel, 1);
    s.strBitmapFile = p.get_string(kSection, kBitmapFile, "");
    return s;
}

bool WriteStoredSettings(platform::Profile& p, const StoredSettings& s, std::string* error)
{
    // The && chain stops at the first write that fails, so error keeps that reason and the later
    // keys are not attempted, while the earlier ones have already been written.
    return p.write_int(kSection, kBackColor, s.iBackColor, error)
        && p.write_int(kSection, kFrontColor, s.iFrontColor, error)
        && p.write_int(kSection, kSurfaceStyle, s.iSurface, error)
        && p.write_int(kSection, kTextureQuality, s.iTexQuality, error)
        && p.write_int(kSection, kTextureType, s.iTexStyle, error)
        && p.write_int(kSection, kShadow, s.bShadow, error)
        && p.write_int(kSection, kGround, s.bGround, error)
        && p.write_int(kSection, kSpeed, s.iSpeed, error)
        && p.write_int(kSection, kSize, s.iSize, error)
        && p.write_int(kSection, kModel, s.iModel, error)
        && p.write_string(kSection, kBitmapFile, s.strBitmapFile, error);
}

_sceneconfstruct ReadSceneConf(const platform::Profile& p, int* model)
{
    _sceneconfstruct c;
    c.bShadow = p.get_int(kSection, kShadow, 1);
    c.bGround = p.get_int(kSection, kGround, 0);
    // Any stored number but 0 counts as 1, so an edited 5 still selects the bitmap file. The
    // surface style is treated the same way, whereas colours, speed and size go through unchanged.
    c.bTexFromFile = p.get_int(kSection, kTextureType, 0) != 0 ? 1 : 0;
    c.iSurfaceStyle = p.get_int(kSection, kSurfaceStyle, 0) != 0 ? 1 : 0;
    // the store keeps the radio index: 0 is "Default quality", nearest-texel filtering
    c.bDefaultQuality = p.get_int(kSection, kTextureQuality, 0) == 0 ? 1 : 0;
    c.iBackColor = p.get_int(kSection, kBackColor, 10);
    c.iFrontColor = p.get_int(kSection, kFrontColor, 11);
    c.iSpeed = p.get_int(kSection, kSpeed, 8);
    c.iSize = p.get_int(kSection, kSize, 10);
    c.strBitmapFile = p.get_string(kSection, kBitmapFile, "");
    int m = p.get_int(kSection, kModel, 1);
    // A caller that does not need the model may pass null.
    if (model)
        *model = m;
    return c;
}

platform::Profile SettingsProfile()
{
#ifdef _WIN32
    // as the program that sets the registry key "Tremwell" and is titled "Zindor"
    return platform::Profile::registry("Software\\Tremwell\\Zindor");
#else
    return platform::Profile(platform::config_path("Tremwell/Zindor.ini"));
#endif
}

const platform::SettingOptions& SettingOptions()
{
    using Kind = platform::SettingOption::Kind;
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const platform::SettingOptions options = [] {
        std::vector<std::string> materials(kMaterialNameList, kMaterialNameList + kMaterialNames);
        // A choice is stored as its position in the list, so the order of the names is part of the
        // stored format: "cube" is 0 and "star" is 1, the default model. Swapping them would
        // change what existing settings mean.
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
