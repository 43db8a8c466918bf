// The stereogram renderer's logic: tiling, band heights, row linking, the band loop
// and the caption text. Draws into plain 8-bit images; the window side supplies the
// progress display and the pump between bands.
#pragma once

#include "render/Tile.h"

#include <functional>
#include <string>

namespace platform {
class Rand15;
}

namespace tizmo {

constexpr int kPatternWidth = 100;  // P
constexpr int kBandBudget = 32000;  // bytes of row data per transfer

// Bytes per row of an 8-bit bitmap, padded to 4 bytes.
inline int DibStride(int width) { return ((width * 8 + 31) / 32) * 4; }

// Rows per band: for 8 bits, rows halved (rounding up) until a band fits the budget.
int BandHeight(int bits_per_pixel, int bytes_per_row, int rows);

// The depth settings of the picture.
struct Depth {
    int Zmin = 0;
    int Zmax = 63;
};

// Shift of level z: 0 at Zmin, 50 at Zmax. With Zmax == Zmin every shift is 0.
int Shift(int z, const Depth& depth);

// Re-links one row of `width` palette indices in place so that the repeat distance of
// pixel i is pattern_width - Shift(depth_row[i]).
void LinkRow(uint8_t* row, const int* depth_row, int pattern_width, int width, const Depth& depth);

// The canvas: the tile repeated from the top-left corner, clipped at the edges.
IndexedImage TileBackground(const IndexedImage& tile, int width, int height);

// The figure's centre: 50 pixels right of the picture's centre.
inline int FigureCentreX(int width) { return width / 2 + kPatternWidth / 2; }
inline int FigureCentreY(int height) { return height / 2; }

// What the random generator picks for a picture, in the order it is drawn.
constexpr int kFigureCountDrawn = 23; // figures 0..22: the flat plane and 1..22
int PickTile(platform::Rand15& rng);   // resource 1001..1006
int PickFigure(platform::Rand15& rng); // 0..22

struct BandHooks {
    // The plain tiled band (0, y0, W, rows) in screen rows may be shown now.
    std::function<void(int y0, int rows)> progress;
    // Pending input is handled here; answers whether the saver still runs.
    std::function<bool()> pump;
    // Threads that link rows; 1 links them on the calling thread only. Helpers work
    // ahead of the band in progress, which alone reaches the canvas before each pump.
    int threads = 1;
};

// Threads for a picture on a machine of `cores`: one for pictures up to about
// 2560 x 1600, which take a few milliseconds; larger ones take up to four while the
// machine has a core for each.
int PictureThreads(int width, int height, int cores);

// Links every row of `canvas` for figure f, band by band from the bottom scan line up.
// Returns false when the pump said to stop (the canvas is then partly linked).
bool RenderBands(IndexedImage& canvas, int figure, const Depth& depth, const BandHooks& hooks);

// The caption of figure f: the title (UNDEFINED for f = 0) and the notice.
std::string CaptionText(int figure);
extern const char* const kCaptionSuffix;

// The waiting text, string resource 1.
extern const char* const kWaitingText;

} // namespace tizmo
