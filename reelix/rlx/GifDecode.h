#pragma once

// GIF87a and GIF89a read by our own code (the Windows build has no giflib): the same
// frames, composition, limits and kinds of error as DecodeGif on Linux.
#include "rlx/ImageFiles.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rlx {

// The canvas a GIF's frames are composed onto as a viewer shows them, within DecodeGif's
// limits; giflib's decoder and ours both draw through it.
class GifCanvas {
public:
    struct Frame {
        int left = 0, top = 0, width = 0, height = 0;
        int disposal = 0;     // 2 clears the frame's area to black afterwards, 3 restores it
        int transparent = -1; // the colour index not drawn, or -1
        int delayCs = 0;
        const uint32_t* colours = nullptr; // 0xFFRRGGBB; an index past them is black
        int colourCount = 0;
    };
    // The logical screen; false when it has no size or is past the limits.
    bool Open(int width, int height, uint64_t maxPixels, std::string& error);
    // A new frame: false when it has no size or would take all frames past the limits.
    bool Begin(const Frame& frame, std::string& error);
    // How many of row y's first indices land on the canvas.
    size_t Shown(int y) const;
    // Row y of the frame (0 at its top) as colour indices; what is off the canvas is left out.
    void Row(int y, const uint8_t* indices);
    // Adds the finished frame, then disposes of it.
    void End(std::vector<Image>& frames);

private:
    int width_ = 0, height_ = 0;
    uint64_t maxPixels_ = 0, pixels_ = 0;
    std::vector<uint32_t> canvas_, saved_;
    Frame frame_;
};

// The order of a frame's rows in its data: top to bottom, or interlaced (every 8th from 0,
// every 8th from 4, every 4th from 2, every 2nd from 1).
std::vector<int> GifRowOrder(int height, bool interlaced);

// Appends each frame composed onto the canvas (0xAARRGGBB, opaque; black where nothing
// was drawn), at most maxPixels in the canvas and in all frames together.
bool DecodeGifPortable(const uint8_t* data, size_t size, std::vector<Image>& frames, std::string& error,
                       uint64_t maxPixels = kMaxPixels);

} // namespace rlx
