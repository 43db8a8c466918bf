// Text with GDI fonts: a string is drawn white on black into a DIB section, whose grey
// levels are then the coverage that colours the target image.
#include "platform/text.h"

#include "wide.h"

#include <algorithm>

namespace platform {

using win32::widen;

namespace {

class GdiFont final : public Font {
public:
    GdiFont(HFONT font) : m_font(font), m_dc(CreateCompatibleDC(nullptr))
    {
        m_old = SelectObject(m_dc, m_font);
        GetTextMetricsW(m_dc, &m_metrics);
    }
    ~GdiFont() override
    {
        // The font has to leave the DC first, as GDI does not delete an object that is still
        // selected.
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
        DeleteObject(m_font);
    }

    int line_height() const override { return m_metrics.tmHeight; }

    Size measure(std::string_view utf8) const override
    {
        std::wstring text = widen(utf8);
        SIZE size {};
        GetTextExtentPoint32W(m_dc, text.c_str(), int(text.size()), &size);
        // The height is that of a whole line whatever the text, so an empty string measures 0 wide
        // and tmHeight high.
        return {int(size.cx), int(m_metrics.tmHeight)};
    }

    // The point is the top left corner of the line, not the baseline. Parts outside the target are
    // skipped pixel by pixel, so negative positions are allowed.
    void draw(Image& target, Point top_left, std::string_view utf8, uint32_t colour) const override
    {
        Size size = measure(utf8);
        if (size.width <= 0 || size.height <= 0 || target.empty())
            return;
        BITMAPINFO bi {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = size.width;
        // A negative height puts the top row first in memory, so row y starts at y * width in the
        // loop below.
        bi.bmiHeader.biHeight = -size.height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(m_dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap || !bits)
            return;
        HGDIOBJ old = SelectObject(m_dc, bitmap);
        PatBlt(m_dc, 0, 0, size.width, size.height, BLACKNESS);
        SetBkMode(m_dc, TRANSPARENT);
        SetTextColor(m_dc, RGB(255, 255, 255));
        std::wstring text = widen(utf8);
        TextOutW(m_dc, 0, 0, text.c_str(), int(text.size()));
        // GDI may still hold the drawing calls in a batch; they must be finished before the pixels
        // are read directly.
        GdiFlush();
        const auto* cover = static_cast<const uint32_t*>(bits);
        const bool indexed = target.format() == PixelFormat::Indexed8;
        for (int y = 0; y < size.height; ++y) {
            int ty = top_left.y + y;
            if (ty < 0 || ty >= target.height())
                continue;
            for (int x = 0; x < size.width; ++x) {
                int tx = top_left.x + x;
                if (tx < 0 || tx >= target.width())
                    continue;
                // White text on black has its coverage in the colour channels; the green one is
                // taken, 0 for untouched and 255 for fully covered.
                uint32_t a = (cover[size_t(y) * size.width + x] >> 8) & 0xff;
                if (!a)
                    continue;
                // Palette numbers cannot be mixed, so a pixel at least half covered takes colour
                // as its index and the others stay.
                if (indexed) {
                    if (a >= 128)
                        target.row(ty)[tx] = uint8_t(colour);
                    continue;
                }
                uint32_t& p = target.row32(ty)[tx];
                // The top byte of the target pixel is kept; only the three colour channels are
                // mixed.
                uint32_t out = p & 0xff000000u;
                for (int shift = 0; shift <= 16; shift += 8) {
                    uint32_t under = (p >> shift) & 0xff, over = (colour >> shift) & 0xff;
                    // Adding 127 rounds to the nearest value: over 200, under 100 and coverage 128
                    // give 38427 / 255 = 150.
                    out |= ((over * a + under * (255 - a) + 127) / 255) << shift;
                }
                p = out;
            }
        }
        SelectObject(m_dc, old);
        DeleteObject(bitmap);
    }

private:
    HFONT m_font;
    HDC m_dc;
    HGDIOBJ m_old;
    TEXTMETRICW m_metrics {};
};

} // namespace

std::unique_ptr<Font> Font::open(const std::string& family, int pixel_height, bool bold, bool italic,
                                 std::string* error)
{
    if (pixel_height <= 0) {
        if (error)
            *error = "a font needs a height of at least one pixel";
        return nullptr;
    }
    std::wstring face = widen(family);
    // The negative height asks for the size of the characters without the internal leading, so
    // line_height() can be larger than pixel_height. GDI picks a similar font for an unknown
    // family, so that alone is no failure here.
    HFONT font = CreateFontW(-pixel_height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, face.c_str());
    if (!font) {
        if (error)
            *error = "no font \"" + family + "\"";
        return nullptr;
    }
    return std::make_unique<GdiFont>(font);
}

std::optional<FontFile> resolve_font(const std::string& family, bool bold, bool italic, std::string* error)
{
    // GDI maps face names itself; there is no file to name.
    if (error)
        *error = "font files are not looked up on Windows";
    return std::nullopt;
}

} // namespace platform
