#pragma once
// The text description `kvpack build` reads (see README.md in this folder).

#include "dib/PackedDib.h"

#include <string>
#include <vector>

namespace kvsave {
class CKvsaveDoc;
}

namespace kvpack {

struct SpriteSpec {
    std::string image;
    std::string className = "CAnimSprite";
    int x = 0, y = 0, z = 50;
    int phases = 1, delay = 8;
    int vx = 0, vy = 0, motion = 1, edge = 0;
    int line = 0;
};

struct Description {
    std::string title, notice;
    uint32_t kind = 1; // gradient
    kvsave::Colorref solid = 0, start = 0, end = 0x800000;
    bool horizontal = false;
    std::string image;
    uint32_t placement = 0;
    int backgroundLine = 0;
    std::vector<SpriteSpec> sprites;
};

// `name` is used in messages ("name:line: ...").
bool ParseDescription(const std::string& text, const std::string& name, Description* out, std::string* error);

// A stored 0x00BBGGRR colour as a description writes it: "#RRGGBB". A non-zero top byte,
// which the player ignores, is kept visible: "#RRGGBB (stored 0x01BBGGRR)".
std::string ColourText(kvsave::Colorref colour);

// Loads the pictures (paths relative to baseDir) and fills a new document.
bool MakeScene(const Description& d, const std::string& name, const std::string& baseDir, kvsave::CKvsaveDoc* doc,
               std::string* error);

} // namespace kvpack
