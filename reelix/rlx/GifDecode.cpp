#include "rlx/GifDecode.h"

#include <algorithm>
#include <cstring>

namespace rlx {

namespace {

constexpr uint32_t kBlack = 0xFF000000;
constexpr int kMaxCodes = 4096; // codes are at most 12 bits wide

struct Input {
    const uint8_t* data;
    size_t size, pos;

    const uint8_t* Take(size_t n)
    {
        if (size - pos < n)
            return nullptr;
        pos += n;
        return data + pos - n;
    }
};

int Word(const uint8_t* p) { return p[0] | p[1] << 8; }

// A colour table; none has no colours, and an index past the end shows black.
struct ColourTable {
    uint32_t colours[256];
    int count = 0;

    bool Read(Input& in, int sizeBits)
    {
        count = 2 << sizeBits;
        const uint8_t* p = in.Take(size_t(count) * 3);
        if (!p)
            return false;
        for (int i = 0; i < count; ++i, p += 3)
            colours[i] = kBlack | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        return true;
    }
};

// Sub-blocks up to their empty terminator.
bool SkipSubBlocks(Input& in)
{
    for (;;) {
        const uint8_t* n = in.Take(1);
        if (!n || !in.Take(*n))
            return false;
        if (*n == 0)
            return true;
    }
}

// The LZW codes of one frame, read from its sub-blocks lowest bit first.
class LzwReader {
public:
    LzwReader(Input& in, int minCodeSize) : in_(in), clear_(1 << minCodeSize), minCodeSize_(minCodeSize)
    {
        for (int i = 0; i < clear_; ++i) {
            prefix_[i] = -1;
            suffix_[i] = first_[i] = uint8_t(i);
            length_[i] = 1;
        }
        Reset();
    }

    // The next n indices, or with no out skips them (a code whose string is skipped whole
    // costs the same whatever its length); the error says why there are not that many.
    bool Read(uint8_t* out, size_t n, std::string& error)
    {
        while (n > 0) {
            if (pending_ > 0) {
                size_t take = std::min(n, size_t(pending_));
                if (out)
                    for (size_t i = 0; i < take; ++i)
                        *out++ = stack_[--pending_];
                else
                    pending_ -= int(take);
                n -= take;
                continue;
            }
            int code = 0;
            if (!ReadCode(code, error))
                return false;
            if (code == clear_) {
                Reset();
                continue;
            }
            if (code == clear_ + 1) {
                error = "its image data ends before the frame is complete";
                return false;
            }
            if (code >= (previous_ < 0 ? clear_ : next_ + 1)) {
                error = "its image data uses a code not yet defined";
                return false;
            }
            // The code about to be defined: the previous code's string and its first index again.
            bool repeat = code == next_;
            int base = repeat ? previous_ : code;
            size_t length = size_t(length_[base]) + repeat;
            uint8_t first = first_[base];
            if (!out && length <= n) {
                n -= length;
            } else {
                if (repeat)
                    stack_[pending_++] = first;
                Push(base);
            }
            // A full table stays as it is until a clear code, at 12 bits.
            if (previous_ >= 0 && next_ < kMaxCodes) {
                prefix_[next_] = int16_t(previous_);
                suffix_[next_] = first;
                first_[next_] = first_[previous_];
                length_[next_] = uint16_t(length_[previous_] + 1);
                ++next_;
                if (next_ == 1 << width_ && width_ < 12)
                    ++width_;
            }
            previous_ = code;
        }
        return true;
    }

    // The rest of the frame's data, once it has all its pixels.
    bool Finish()
    {
        if (!in_.Take(blockLeft_))
            return false;
        return SkipSubBlocks(in_);
    }

private:
    void Reset()
    {
        next_ = clear_ + 2;
        width_ = minCodeSize_ + 1;
        previous_ = -1;
    }

    // Puts the string of a code on the stack, its first index on top.
    void Push(int code)
    {
        for (; code >= 0; code = prefix_[code])
            stack_[pending_++] = suffix_[code];
    }

    bool ReadCode(int& code, std::string& error)
    {
        while (bitCount_ < width_) {
            if (blockLeft_ == 0) {
                const uint8_t* n = in_.Take(1);
                if (!n) {
                    error = "the file ends inside a frame's image data";
                    return false;
                }
                if (*n == 0) {
                    error = "its image data ends before the frame is complete";
                    return false;
                }
                blockLeft_ = *n;
            }
            const uint8_t* b = in_.Take(1);
            if (!b) {
                error = "the file ends inside a frame's image data";
                return false;
            }
            --blockLeft_;
            bits_ |= uint32_t(*b) << bitCount_;
            bitCount_ += 8;
        }
        code = int(bits_ & ((1u << width_) - 1));
        bits_ >>= width_;
        bitCount_ -= width_;
        return true;
    }

    Input& in_;
    const int clear_, minCodeSize_;
    int next_ = 0, width_ = 0, previous_ = -1;
    size_t blockLeft_ = 0;
    uint32_t bits_ = 0;
    int bitCount_ = 0;
    // Each code's string: the code before its last index, that index, its first, its length.
    int16_t prefix_[kMaxCodes];
    uint8_t suffix_[kMaxCodes], first_[kMaxCodes];
    uint16_t length_[kMaxCodes];
    // Indices decoded and not yet handed out, the next one on top.
    uint8_t stack_[kMaxCodes + 1];
    int pending_ = 0;
};

enum Disposal { kBackground = 2, kPrevious = 3 };

} // namespace

bool GifCanvas::Open(int width, int height, uint64_t maxPixels, std::string& error)
{
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768 ||
        uint64_t(width) * uint64_t(height) > maxPixels) {
        error = "no usable pictures";
        return false;
    }
    width_ = width;
    height_ = height;
    maxPixels_ = maxPixels;
    pixels_ = 0;
    // Transparent and uncovered parts show black, as on the player's screen.
    canvas_.assign(size_t(width) * height, kBlack);
    return true;
}

bool GifCanvas::Begin(const Frame& frame, std::string& error)
{
    if (frame.width <= 0 || frame.height <= 0) {
        error = "a frame of no size";
        return false;
    }
    // Each frame is kept whole, so a frame costs the canvas, whatever its own size.
    pixels_ += uint64_t(width_) * uint64_t(height_);
    if (pixels_ > maxPixels_) {
        error = "more than " + std::to_string(maxPixels_) + " pixels in all";
        return false;
    }
    frame_ = frame;
    if (frame.disposal == kPrevious)
        saved_ = canvas_;
    return true;
}

size_t GifCanvas::Shown(int y) const
{
    if (frame_.top + y >= height_ || frame_.left >= width_)
        return 0;
    return size_t(std::min(frame_.width, width_ - frame_.left));
}

void GifCanvas::Row(int y, const uint8_t* indices)
{
    int cy = frame_.top + y;
    if (cy >= height_)
        return;
    uint32_t* row = canvas_.data() + size_t(cy) * width_;
    for (int x = 0; x < frame_.width && frame_.left + x < width_; ++x)
        if (indices[x] != frame_.transparent)
            row[frame_.left + x] = indices[x] < frame_.colourCount ? frame_.colours[indices[x]] : kBlack;
}

void GifCanvas::End(std::vector<Image>& frames)
{
    Image image;
    image.width = width_;
    image.height = height_;
    image.pixels = canvas_;
    image.delayMs = frame_.delayCs * 10;
    frames.push_back(std::move(image));
    if (frame_.disposal == kBackground) {
        for (int y = frame_.top; y < std::min(height_, frame_.top + frame_.height); ++y)
            for (int x = frame_.left; x < std::min(width_, frame_.left + frame_.width); ++x)
                canvas_[size_t(y) * width_ + x] = kBlack;
    } else if (frame_.disposal == kPrevious) {
        canvas_ = saved_;
    }
}

std::vector<int> GifRowOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    rows.reserve(size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < height; y += step[pass])
            rows.push_back(y);
    return rows;
}

bool DecodeGifPortable(const uint8_t* data, size_t size, std::vector<Image>& frames, std::string& error,
                       uint64_t maxPixels)
{
    Input in{data, size, 0};
    const uint8_t* header = in.Take(6);
    if (!header || std::memcmp(header, "GIF", 3) != 0) {
        error = header ? "not a GIF file" : "the file ends inside its header";
        return false;
    }
    const uint8_t* screen = in.Take(7);
    if (!screen) {
        error = "the file ends inside its header";
        return false;
    }
    ColourTable global;
    if ((screen[4] & 0x80) && !global.Read(in, screen[4] & 7)) {
        error = "the file ends inside its colour table";
        return false;
    }
    GifCanvas canvas;
    if (!canvas.Open(Word(screen), Word(screen + 2), maxPixels, error))
        return false;
    std::vector<uint8_t> line;
    GifCanvas::Frame frame;
    ColourTable local;
    size_t first = frames.size();
    for (;;) {
        const uint8_t* type = in.Take(1);
        if (!type) {
            error = "the file ends before its trailer";
            return false;
        }
        if (*type == 0x3B)
            break;
        if (*type == 0x21) {
            const uint8_t* label = in.Take(1);
            const uint8_t* n = label ? in.Take(1) : nullptr;
            const uint8_t* block = n ? in.Take(*n) : nullptr;
            if (!block || (*n != 0 && !SkipSubBlocks(in))) {
                error = "the file ends inside an extension";
                return false;
            }
            // A Graphic Control Extension: disposal, delay and transparency of the next frame.
            if (*label == 0xF9 && *n == 4) {
                frame.disposal = (block[0] >> 2) & 7;
                frame.delayCs = Word(block + 1);
                frame.transparent = (block[0] & 1) ? block[3] : -1;
            }
            continue;
        }
        if (*type != 0x2C) {
            error = "a block of unknown type";
            return false;
        }
        const uint8_t* desc = in.Take(9);
        if (!desc || ((desc[8] & 0x80) && !local.Read(in, desc[8] & 7))) {
            error = "the file ends inside a frame's descriptor";
            return false;
        }
        const ColourTable& map = (desc[8] & 0x80) ? local : global;
        const uint8_t* codeSize = in.Take(1);
        if (!codeSize) {
            error = "the file ends inside a frame's descriptor";
            return false;
        }
        // Two colours take a code size of 2 as well.
        if (*codeSize < 2 || *codeSize > 8) {
            error = std::string("a frame's image data has a code size ") + (*codeSize < 2 ? "below 2" : "above 8");
            return false;
        }
        frame.left = Word(desc);
        frame.top = Word(desc + 2);
        frame.width = Word(desc + 4);
        frame.height = Word(desc + 6);
        frame.colours = map.colours;
        frame.colourCount = map.count;
        if (!canvas.Begin(frame, error))
            return false;
        LzwReader lzw(in, *codeSize);
        line.resize(size_t(frame.width));
        for (int y : GifRowOrder(frame.height, desc[8] & 0x40)) {
            // What lands off the canvas is decoded without being drawn out, so time
            // follows the file's size and the canvas, not the frame's.
            size_t shown = canvas.Shown(y);
            if (!lzw.Read(line.data(), shown, error) || !lzw.Read(nullptr, line.size() - shown, error)) {
                error = "a frame is damaged: " + error;
                return false;
            }
            canvas.Row(y, line.data());
        }
        if (!lzw.Finish()) {
            error = "the file ends inside a frame's image data";
            return false;
        }
        canvas.End(frames);
        // A control block applies to the one frame that follows it.
        frame = GifCanvas::Frame{};
    }
    if (frames.size() == first) {
        error = "no usable pictures";
        return false;
    }
    return true;
}

} // namespace rlx
