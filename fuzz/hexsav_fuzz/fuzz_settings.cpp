// Any settings file: read as the saver and the dialog read it, then the scene's values
// made from it (no GL needed for those).
#include "Config.h"
#include "Cube.h"
#include "Star.h"

#include "platform/profile.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/hexsav_fuzz_settings_" + std::to_string(getpid()) + ".ini";
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    platform::Profile profile(path);
    int model = -1;
    _sceneconfstruct conf = ReadSceneConf(profile, &model);
    StoredSettings stored = ReadStoredSettings(profile);
    if (conf.iSpeed != stored.iSpeed || conf.strBitmapFile != stored.strBitmapFile)
        std::abort();
    if (conf.bDefaultQuality != (stored.iTexQuality == 0))
        std::abort();
    // whatever the file says, the values are ones the dialog can show and store
    auto within = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    if (!within(model, 0, 1) || !within(stored.iModel, 0, 1) || !within(stored.iFrontColor, 0, kMaterialNames - 1) ||
        !within(stored.iBackColor, 0, kMaterialNames - 1) || !within(stored.iSpeed, 1, 10) || !within(stored.iSize, 1, 10) ||
        !within(stored.iSurface, 0, 1) || !within(stored.iTexQuality, 0, 1) || !within(stored.iTexStyle, 0, 1) ||
        !within(stored.bShadow, 0, 1) || !within(stored.bGround, 0, 1))
        std::abort();
    // the colour rows stay inside the table whatever the file says
    const float* front = MaterialRow(conf.iFrontColor);
    const float* back = MaterialRow(conf.iBackColor);
    if (front < vMat[0] || front > vMat[24] || back < vMat[0] || back > vMat[24])
        std::abort();
    CStar star(conf);
    CCube cube(conf);
    if (!std::isfinite(star.Speed()) || !std::isfinite(cube.Size()))
        std::abort();
    return 0;
}
