// The stereogram window and this program's application.
#pragma once

#include "render/Stereogram.h"
#include "shell/ScrnSav.h"
#include "shell/Settings.h"

#include "platform/image.h"
#include "platform/rand15.h"

#include <optional>

namespace tizmo {

constexpr const char* kSaverTitle = "ScreenSaver.TZMSAV32";

// Fixed choices instead of the random ones (for --render).
struct PictureOverrides {
    std::optional<uint32_t> seed;
    std::optional<int> figure; // 0..22
    std::optional<int> tile;   // 1..6
};

class TizmoSavWnd : public TScrnSavWindow {
public:
    TizmoSavWnd(TScrnSavApp& app, platform::Display& display, const TizmoSettings& settings);

    std::string ClassName() const override { return kSaverTitle; }
    void NewPicture() override;

    PictureOverrides overrides;
    int threads = 1; // the machine's cores
    // What the last picture showed (on the first monitor).
    int last_figure = -1;
    int last_tile = -1;

    int ScreenWidth = 0;
    int ScreenHeight = 0;
    int Zmax, Zmin, Delay, Name;

protected:
    void Paint(platform::Window& view) override;

private:
    // One stereogram on one view; false when the tile cannot be had.
    bool DrawPicture(platform::Window& view, int tile_id, int figure);
};

// The finished picture as the screen shows it, with the caption of figure f.
platform::Image PictureImage(const IndexedImage& canvas);
void DrawCaption(platform::Image& picture, int figure);
// The waiting text drawn on black, as big as it needs.
platform::Image WaitingTextImage();

class TMyScrnSavApp : public TScrnSavApp {
public:
    TMyScrnSavApp() : TScrnSavApp(kSaverTitle) {}
    std::unique_ptr<TScrnSavWindow> CreateSaverWindow(platform::Display& display) override;
    std::unique_ptr<TScrnSavDlg> CreateConfigDialog() override;

    // Read by the window when it is made.
    std::optional<TizmoSettings> settings;
    PictureOverrides overrides;
    int threads = 1;
};

} // namespace tizmo
