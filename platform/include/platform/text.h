#pragma once

#include "platform/geometry.h"
#include "platform/image.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A font face found through fontconfig ("Arial" resolves to Liberation Sans, "Times New
// Roman" to Liberation Serif, "MS Sans Serif" to a sans face) and rendered with FreeType.
// A Font caches its glyphs: use one Font from one thread at a time.
class Font {
public:
    // pixel_height is the character height in pixels (the em size, like a negative
    // LOGFONT height). Null, with the reason in *error, when no face can be loaded.
    static std::unique_ptr<Font> open(const std::string& family, int pixel_height, bool bold, bool italic,
                                      std::string* error);
    virtual ~Font() = default;

    virtual int line_height() const = 0;
    // The advance width and line height of a UTF-8 string.
    virtual Size measure(std::string_view utf8) const = 0;

    // Draws with the top of the line at `top_left`, transparently (only the glyphs' pixels
    // change). Indexed8 targets get `colour` as an index where a glyph covers at least half
    // a pixel; Xrgb32 targets get `colour` (0x00RRGGBB) blended by coverage. Clipped.
    virtual void draw(Image& target, Point top_left, std::string_view utf8, uint32_t colour) const = 0;
};

// The font file fontconfig picks for a face name and style.
struct FontFile {
    std::string path;
    int index = 0;       // face index inside the file
    std::string family;  // as the file names it ("Liberation Sans")
    std::string style;   // "Bold", "Italic", ...
};
std::optional<FontFile> resolve_font(const std::string& family, bool bold, bool italic,
                                     std::string* error = nullptr);

} // namespace platform
