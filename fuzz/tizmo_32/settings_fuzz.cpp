// The settings file as tizmo_32 reads it, and a small picture drawn with what was read;
// the same bytes also go through the dialog's conversion of edit texts.
#include "render/Stereogram.h"
#include "shell/Settings.h"

#include "platform/profile.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/tizmo_32_settings_fuzz." + std::to_string(getpid()) + ".ini";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    platform::Profile profile(path);
    tizmo::TizmoSettings s = tizmo::ReadSettings(profile);

    static const tizmo::IndexedImage canvas = [] {
        std::string error;
        return tizmo::TileBackground(*tizmo::load_tile(1001, &error), 230, 12);
    }();
    tizmo::IndexedImage picture = canvas;
    tizmo::RenderBands(picture, static_cast<int>(size % 23), tizmo::Depth {s.Zmin, s.Zmax}, {});

    std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t a = text.find('\n'), b = a == text.npos ? a : text.find('\n', a + 1);
    tizmo::SettingsFromDialog(text.substr(0, a), a == text.npos ? "" : text.substr(a + 1, b - a - 1),
                              b == text.npos ? "" : text.substr(b + 1), size & 1);
    return 0;
}
