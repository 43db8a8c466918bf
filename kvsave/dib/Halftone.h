#pragma once
// The built-in 256-colour halftone palette every working image uses, and the 8 x 8
// ordered dither that converts stored images into it.

#include "dib/PackedDib.h"

#include <array>

namespace kvsave {

// The static table: ten low system colours, greys, the 6x6x6 cube, ten high system colours.
const std::array<PaletteEntry, 256>& HalftoneEntries();
Palette HalftonePalette();

// Palette index of cube colour (51 r, 51 g, 51 b), levels 0 to 5. Never 1.
uint8_t CubeIndex(int redLevel, int greenLevel, int blueLevel);
// Threshold T[i][j], i and j 0 to 7.
int DitherThreshold(int i, int j);

uint8_t HalftoneIndex(int r, int g, int b, int x, int y);

// Every conversion returns a new 8-bit block made with CreateDib whose colour table is
// filled from `palette` (the halftone palette), or an empty block when the source cannot
// be used: a depth other than 1, 4, 8 or 24, a size the block does not hold, or no image.
DibBlock ConvertDib(const DibBlock& source, const Palette& palette);
DibBlock StretchDib(const DibBlock& source, int width, int height, const Palette& palette);
DibBlock CenterDib(const DibBlock& source, const Palette& palette, int width, int height);
DibBlock TileDib(const DibBlock& source, const Palette& palette, int width, int height);
DibBlock SolidDib(Colorref colour, int width, int height, const Palette& palette);
DibBlock GradientDib(Colorref start, Colorref end, int width, int height, bool horizontal,
                     const Palette& palette);
// The bottom-left pixel's colour becomes the transparent index 1 wherever it occurs.
DibBlock ConvertSpriteDib(const DibBlock& source, const Palette& palette);

} // namespace kvsave
