// The pattern tile decoder: packed 8-bit DIBs, uncompressed or RLE8.
#include "render/Stereogram.h"
#include "render/Tile.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    auto tile = tizmo::decode_dib(std::span<const uint8_t>(data, size), &error);
    // The product is taken in 64 bits so that it cannot overflow an int. A tile of more than 65536
    // pixels, such as 256 x 257, is decoded but not drawn.
    if (tile && static_cast<long long>(tile->width) * tile->height <= 1 << 16) {
        tizmo::IndexedImage canvas = tizmo::TileBackground(*tile, 130, 7);
        tizmo::RenderBands(canvas, 3, tizmo::Depth {}, {});
    }
    return 0;
}
