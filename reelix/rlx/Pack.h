#pragma once
// Turns pictures into the content of an animation file: depth, palette, pixels, timing.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "anim/AnimationWriter.h"
#include "rlx/ImageFiles.h"

namespace rlx {

// The bytes the header holds of an animation's name.
constexpr size_t kNameLength = 12;

struct PackOptions {
    int depth = 0;          // 0 chooses from the colours used; else 1, 2, 4, 8, 16 or 32
    int fps = 0;            // RATE kind 1
    int intervalMs = 0;     // RATE kind 0 (or 2 when not a multiple of 10)
    bool pingPong = false, doubleWidth = false, doubleHeight = false;
    std::string name;
};

// The depth chosen for this many distinct colours (more than 256: 8 with dithering).
int DepthForColours(size_t nColours);

// Colour word (blue 24-31, green 16-23, red 8-15) of a 0x00RRGGBB colour.
uint32_t ColourWord(uint32_t xrgb);

// Pads the palette words to nSize and keeps the player's nibble rule from changing them.
// False when every entry is used and one had to change by one step of red.
bool GuardPalette(std::vector<uint32_t>& words, size_t nUsed, size_t nSize);

// Hears how far the work is: a step's name, and how much of it is done.
using StepProgress = std::function<void(const std::string& step, uint64_t done, uint64_t total)>;

bool PackFrames(const std::vector<Image>& frames, const PackOptions& options, reelix::CAnimationContent& content,
                std::vector<std::string>& notes, std::string& error, const StepProgress& progress = {});

} // namespace rlx
