#include "shell/TizmoSavWnd.h"

#include "shell/Resources.h"

#include "platform/local_channel.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "platform/time.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace tizmo {

namespace {

// A GDI font height is the cell height; FreeType wants the em size.
std::unique_ptr<platform::Font> open_font(int cell_height)
{
    std::string error;
    auto font = platform::Font::open("Arial", cell_height, true, false, &error);
    if (font && font->line_height() > cell_height) {
        int em = cell_height * cell_height / font->line_height();
        if (auto smaller = platform::Font::open("Arial", em, true, false, &error))
            font = std::move(smaller);
    }
    if (!font) {
        // Static, so the message appears once per process although two font sizes are opened.
        static bool told = false;
        if (!told)
            std::fprintf(stderr, "tizmo_32: no font for the text: %s\n", error.c_str());
        told = true;
    }
    return font;
}

} // namespace

TizmoSavWnd::TizmoSavWnd(TScrnSavApp& app, platform::Display& display, const TizmoSettings& settings)
    : TScrnSavWindow(app, display, kSaverTitle)
    , Zmax(settings.Zmax)
    , Zmin(settings.Zmin)
    , Delay(settings.Delay)
    , Name(settings.Name)
{
    platform::Size screen = display.screen_size();
    ScreenWidth = screen.width;
    ScreenHeight = screen.height;
    // IdleAction times the pictures by the application's Delay, so the setting has to be copied
    // there.
    app.Delay = Delay;
}

platform::ImageView CanvasView(const IndexedImage& canvas)
{
    return {platform::PixelFormat::Indexed8, canvas.width, canvas.height, canvas.pixels.data(), canvas.width,
            canvas.palette.data()};
}

platform::Image PictureRows(const IndexedImage& canvas, int y0, int rows)
{
    platform::Image picture(canvas.width, rows, platform::PixelFormat::Xrgb32);
    platform::blit(CanvasView(canvas), {0, y0, canvas.width, rows}, picture, {0, 0, canvas.width, rows});
    return picture;
}

void DrawCaption(platform::Image& picture, int figure)
{
    // Opened on the first call and kept. A failure is kept too: later pictures go without a
    // caption and the font is not tried again.
    static std::unique_ptr<platform::Font> font = open_font(14);
    if (!font)
        return;
    const std::string caption = CaptionText(figure);
    const int H = picture.height();
    // The shadow goes first because the cyan text, two pixels right and down, overlaps it. At a
    // height of 1080 they start at y 1058 and 1060.
    font->draw(picture, {12, H - 22}, caption, 0x000080); // navy shadow
    font->draw(picture, {14, H - 20}, caption, 0x00ffff); // cyan
}

platform::Image WaitingTextImage()
{
    static std::unique_ptr<platform::Font> font = open_font(16);
    if (!font)
        return {};
    platform::Size size = font->measure(kWaitingText);
    // An empty measurement still gives an image of at least 1 by 1.
    platform::Image image(std::max(size.width, 1), std::max(size.height, 1), platform::PixelFormat::Xrgb32);
    std::fill(image.data(), image.data() + image.stride() * image.height(), 0);
    font->draw(image, {0, 0}, kWaitingText, 0xffff00);
    return image;
}

// Blackens the view first, so without a font it simply stays black.
void TizmoSavWnd::Paint(platform::Window& view)
{
    platform::Size size = view.size();
    view.fill({0, 0, size.width, size.height}, 0);
    platform::Image text = WaitingTextImage();
    if (!text.empty())
        view.blit(text.view(), {0, 0, text.width(), text.height()}, {10, 10, text.width(), text.height()});
}

bool TizmoSavWnd::Claim(const std::string& what)
{
    const std::string display_name = m_display.name();
    if (overrides.seed || display_name.empty())
        return true; // a given seed draws what it draws; no display, no neighbours
    std::string error;
    auto claim = platform::LocalListener::open("tizmo_32 " + display_name + " " + what, &error);
    if (!claim)
        return false;
    m_claims.push_back(std::move(claim));
    return true;
}

void TizmoSavWnd::NewPicture()
{
    if (!m_window)
        return;
    platform::Rand15 rng(overrides.seed ? *overrides.seed : platform::fresh_seed());
    m_claims.clear(); // this copy's last pictures may be drawn again, by it or another
    std::vector<std::pair<int, int>> drawn; // tile and figure of each view so far
    for (platform::Window* view : Views()) {
        if (!Running)
            break;
        auto pick = [&] {
            int tile_id = overrides.tile ? kFirstTile + *overrides.tile - 1 : PickTile(rng);
            int figure = overrides.figure ? *overrides.figure : PickFigure(rng);
            return std::pair {tile_id, figure};
        };
        // Each monitor a picture of its own: XScreenSaver runs one copy per monitor, so
        // the copies on a display claim what they show, by a name only one process can
        // hold. A tile of its own first, else a tile and figure of its own; the overrides
        // may fix both, and then the pick stands.
        constexpr int kTries = 16;
        std::pair<int, int> picture = pick();
        for (int attempt = 0; attempt < 2 * kTries; ++attempt, picture = pick()) {
            if (std::find(drawn.begin(), drawn.end(), picture) != drawn.end())
                continue;
            const std::string tile = "tile " + std::to_string(picture.first);
            if (attempt < kTries ? Claim(tile) : Claim(tile + " figure " + std::to_string(picture.second)))
                break;
        }
        drawn.push_back(picture);
        if (!DrawPicture(*view, picture.first, picture.second))
            return;
        if (drawn.size() == 1) {
            last_figure = picture.second;
            last_tile = picture.first - kFirstTile + 1;
        }
    }
}

bool TizmoSavWnd::DrawPicture(platform::Window& view, int tile_id, int figure)
{
    // The picture fills the view: a monitor, the screen, or the host's window.
    platform::Size size = view.size();
    const int W = size.width, H = size.height;
    std::string error;
    std::optional<IndexedImage> tile = load_tile(tile_id, &error);
    if (!tile) {
        std::fprintf(stderr, "tizmo_32: %s\n", error.c_str());
        return false;
    }
    IndexedImage canvas = TileBackground(*tile, W, H);
    // The plain tiling repeats a pattern width down: its first rows, as the screen shows
    // them, give every band of the progress display.
    const int period = std::min(H, kPatternWidth);
    const platform::Image plain = PictureRows(canvas, 0, period);

    BandHooks hooks;
    hooks.threads = PictureThreads(W, H, threads);
    hooks.progress = [&](int y0, int rows) {
        const int end = std::min(H, y0 + rows);
        for (int y = y0; y < end;) {
            const int from = y % kPatternWidth, n = std::min(end - y, period - from);
            view.blit(plain.view(), {0, from, W, n}, {0, y, W, n});
            y += n;
        }
        view.flush();
    };
    hooks.pump = [&] {
        m_display.loop().pump();
        return Running != 0;
    };
    RenderBands(canvas, figure, Depth{Zmin, Zmax}, hooks);

    // The canvas goes to the view as it is; the caption is drawn on a copy of the rows
    // it covers, which follow.
    const int top = Name ? std::max(0, H - kCaptionRows) : H;
    if (top > 0)
        view.blit(CanvasView(canvas), {0, 0, W, top}, {0, 0, W, top});
    if (top < H) {
        platform::Image bottom = PictureRows(canvas, top, H - top);
        DrawCaption(bottom, figure);
        view.blit(bottom.view(), {0, 0, W, H - top}, {0, top, W, H - top});
    }
    view.flush();
    return true;
}

std::unique_ptr<TScrnSavWindow> TMyScrnSavApp::CreateSaverWindow(platform::Display& display)
{
    // Settings given by the caller win; the file is read only when there are none.
    TizmoSettings s = settings ? *settings : ReadSettings(SettingsProfile());
    auto window = std::make_unique<TizmoSavWnd>(*this, display, s);
    window->overrides = overrides;
    window->threads = threads;
    return window;
}

std::unique_ptr<TScrnSavDlg> TMyScrnSavApp::CreateConfigDialog()
{
    return std::make_unique<TScrnSavDlg>(ConfigureTemplate());
}

} // namespace tizmo
