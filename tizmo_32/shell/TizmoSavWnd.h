// The stereogram window and this program's application.
#pragma once

#include "render/Stereogram.h"
#include "shell/ScrnSav.h"
#include "shell/Settings.h"

#include "platform/image.h"
#include "platform/local_channel.h"
#include "platform/rand15.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    // Takes `what` for this copy until the next picture; false when another process on
    // the display holds it.
    bool Claim(const std::string& what);

    std::vector<std::unique_ptr<platform::LocalListener>> m_claims;
};

// The canvas as an image to blit (its palette's colours on the screen).
platform::ImageView CanvasView(const IndexedImage& canvas);
// Rows y0 .. y0 + rows - 1 of the canvas as the screen shows them.
platform::Image PictureRows(const IndexedImage& canvas, int y0, int rows);
// The caption of figure f, in the bottom-left corner of the picture or of its last rows.
void DrawCaption(platform::Image& picture, int figure);
// The rows at the bottom of a picture that hold its caption (text 14 pixels high, 22 up).
constexpr int kCaptionRows = 64;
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
