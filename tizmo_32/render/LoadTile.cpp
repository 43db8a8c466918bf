/*
 * Finds a built-in tile's bytes and decodes them; an unknown id or a bad bitmap gives nullopt.
 */
#include "render/Tile.h"

namespace tizmo {

std::optional<IndexedImage> load_tile(int id, std::string* error)
{
    std::span<const uint8_t> bytes = tile_resource(id);
    if (bytes.empty()) {
        if (error)
            *error = "no tile resource " + std::to_string(id);
        return std::nullopt;
    }
    return decode_dib(bytes, error);
}

} // namespace tizmo
