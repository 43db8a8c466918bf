// Text into images: faces found through fontconfig, glyphs rendered by FreeType.
#include "platform/text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <mutex>
#include <strings.h>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

// Windows face names fontconfig knows no alias for. Liberation Sans keeps dialog texts
// about as wide as they were in the bitmap face.
std::string fontconfig_family(const std::string& family)
{
    static const char* const sans_aliases[] = {"MS Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2", "System"};
    for (const char* alias : sans_aliases) {
        // The comparison ignores case but needs the whole name, so "ms shell dlg" is replaced and
        // "MS Shell Dlg 2" needs an entry of its own. Names not in the list go to fontconfig
        // unchanged.
        if (strcasecmp(family.c_str(), alias) == 0)
            return "Liberation Sans";
    }
    return family;
}

std::mutex& fontconfig_mutex()
{
    // A function-local static is built on first use, and the language makes that first call
    // thread-safe. resolve_font holds this lock for its whole run, so its fontconfig calls never
    // overlap.
    static std::mutex mutex;
    return mutex;
}

// Decodes one code point and advances `i`; bad bytes come out as U+FFFD.
char32_t next_code_point(std::string_view s, size_t& i)
{
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i++);
    if (c < 0x80)
        return c;
    // The lead byte tells how many continuation bytes follow. A byte from 0x80 to 0xbf cannot
    // start a sequence and gives -1.
    int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : -1;
    if (extra < 0 || c >= 0xf8)
        return 0xfffd;
    // The mask keeps the payload bits of the lead byte: 0x1f, 0x0f or 0x07 for one, two or three
    // further bytes. For E2 82 AC, 0xe2 gives 2, then 0x82 gives 0x82, then 0xac gives 0x20ac, the
    // euro sign.
    char32_t cp = c & (0x3f >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks a sequence is not consumed, so decoding resumes with it: E2
        // followed by "A" gives U+FFFD and then "A". The size check comes first so that a sequence
        // cut off at the end reads nothing past it.
        if (i >= s.size() || (byte(i) & 0xc0) != 0x80)
            return 0xfffd;
        cp = (cp << 6) | (byte(i++) & 0x3f);
    }
    return cp;
}

// A default Glyph has no advance and no pixels, so it can stand for a code point that failed to
// load.
struct Glyph {
    int advance = 0;
    int left = 0; // bitmap origin relative to the pen, y up from the baseline
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage; // width * height, 0..255
};

// Owns both the library and the face it is given. measure and draw are const, yet both may add to
// the glyph cache and load into the face, so threads sharing one font need a lock around them.
class FreeTypeFont final : public Font {
public:
    FreeTypeFont(FT_Library library, FT_Face face, int pixel_height)
        : m_library(library)
        , m_face(face)
    {
        // The em square becomes pixel_height pixels high, and a width of 0 means the same as the
        // height. This has to come before the size metrics are read and before a glyph is loaded.
        FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(pixel_height));
        // GDI's ascent and descent come from the OS/2 "win" metrics; the metric-compatible
        // faces carry the same values, so lines sit where they sat on Windows.
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_OS2));
        // The table is absent in some fonts, and a sum of zero would give lines no height; both
        // cases use the metrics of the sized face instead.
        if (os2 && m_face->units_per_EM > 0 && os2->usWinAscent + os2->usWinDescent > 0) {
            // With 2048 units per em, a win ascent of 1854 and a height of 16, the ascent is 14.48
            // pixels and rounds to 14.
            double scale = double(pixel_height) / m_face->units_per_EM;
            m_ascent = int(std::lround(os2->usWinAscent * scale));
            m_descent = int(std::lround(os2->usWinDescent * scale));
        } else {
            // These metrics count in 1/64 pixel, and adding 63 before the shift rounds up: 900
            // becomes 15. The descender is negative below the baseline, hence the sign change.
            m_ascent = int((m_face->size->metrics.ascender + 63) >> 6);
            m_descent = int((-m_face->size->metrics.descender + 63) >> 6);
        }
    }

    ~FreeTypeFont() override
    {
        // The face must go first, because closing the library also frees the faces still open in
        // it.
        FT_Done_Face(m_face);
        FT_Done_FreeType(m_library);
    }

    int line_height() const override { return m_ascent + m_descent; }

    Size measure(std::string_view utf8) const override
    {
        int width = 0;
        for (size_t i = 0; i < utf8.size();) {
            char32_t cp = next_code_point(utf8, i);
            // Control characters are skipped here as in draw, so the measured width equals the
            // distance the pen travels. A line break therefore starts no new line, and the height
            // is one line even for empty text.
            if (cp >= 0x20)
                width += glyph(cp).advance;
        }
        return {width, line_height()};
    }

    void draw(Image& target, Point top_left, std::string_view utf8, uint32_t colour) const override
    {
        if (target.empty())
            return;
        int pen = top_left.x;
        // top_left is the top of the line, not the baseline. With y 10 and an ascent of 14 the
        // baseline is row 24, and a glyph whose top is 11 starts at row 13.
        int baseline = top_left.y + m_ascent;
        for (size_t i = 0; i < utf8.size();) {
            char32_t cp = next_code_point(utf8, i);
            if (cp < 0x20)
                continue;
            const Glyph& g = glyph(cp);
            put(target, g, pen + g.left, baseline - g.top, colour);
            pen += g.advance;
        }
    }

private:
    const Glyph& glyph(char32_t cp) const
    {
        auto found = m_glyphs.find(cp);
        if (found != m_glyphs.end())
            return found->second;
        // The entry is made before loading, so a code point that fails stays cached as an empty
        // glyph and is not tried again. References handed out stay valid, as an unordered_map does
        // not move its elements when it grows.
        Glyph& g = m_glyphs[cp];
        if (FT_Load_Char(m_face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
            return g;
        FT_GlyphSlot slot = m_face->glyph;
        // The advance is in 1/64 pixel and is rounded to the nearest pixel: 490 becomes 8. It is
        // set before the bitmap check so that a space, which has no bitmap, still moves the pen.
        g.advance = int((slot->advance.x + 32) >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.buffer == nullptr)
            return g;
        g.width = int(bm.width);
        g.height = int(bm.rows);
        g.coverage.resize(size_t(g.width) * g.height);
        for (int y = 0; y < g.height; ++y) {
            // Source rows are pitch bytes apart, which can be more than the width, while coverage
            // is packed. The copy is needed because the next load reuses the face's slot.
            const unsigned char* src = bm.buffer + std::ptrdiff_t(y) * bm.pitch;
            std::copy(src, src + g.width, g.coverage.begin() + std::ptrdiff_t(y) * g.width);
        }
        return g;
    }

    static uint32_t blend(uint32_t dst, uint32_t colour, unsigned cov)
    {
        uint32_t out = dst & 0xff000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
            int d = int((dst >> shift) & 0xff);
            int c = int((colour >> shift) & 0xff);
            // Moves each channel from d towards c by cov/255. With d 0, c 200 and cov 128 this is
            // 25727 / 255, which gives 100. The top byte of dst is kept.
            int v = d + ((c - d) * int(cov) + 127) / 255;
            out |= uint32_t(v) << shift;
        }
        return out;
    }

    static void put(Image& target, const Glyph& g, int x0, int y0, uint32_t colour)
    {
        // Clips in glyph coordinates: a glyph at x0 -3 starts with its column 3, and one at x0 95
        // in a target 100 wide ends before column 5. Wholly outside, the end is not above the
        // start and the loops do nothing.
        int ys = std::max(0, -y0), ye = std::min(g.height, target.height() - y0);
        int xs = std::max(0, -x0), xe = std::min(g.width, target.width() - x0);
        for (int y = ys; y < ye; ++y) {
            const uint8_t* cov = g.coverage.data() + std::ptrdiff_t(y) * g.width;
            if (target.format() == PixelFormat::Indexed8) {
                uint8_t* row = target.row(y0 + y);
                for (int x = xs; x < xe; ++x) {
                    // Palette indices cannot be blended, so a pixel is either set to the low byte
                    // of colour or left alone, with the cut at half coverage.
                    if (cov[x] >= 128)
                        row[x0 + x] = uint8_t(colour);
                }
            } else {
                uint32_t* row = target.row32(y0 + y);
                for (int x = xs; x < xe; ++x) {
                    if (cov[x] == 255)
                        row[x0 + x] = (row[x0 + x] & 0xff000000u) | (colour & 0xffffffu);
                    else if (cov[x] != 0)
                        row[x0 + x] = blend(row[x0 + x], colour, cov[x]);
                }
            }
        }
    }

    FT_Library m_library;
    FT_Face m_face;
    int m_ascent = 0;
    int m_descent = 0;
    // The code point alone is enough as key, because the face and its pixel size are fixed for the
    // life of the font. Entries are kept until the font is destroyed.
    mutable std::unordered_map<char32_t, Glyph> m_glyphs;
};

} // namespace

std::optional<FontFile> resolve_font(const std::string& family, bool bold, bool italic, std::string* error)
{
    std::lock_guard lock(fontconfig_mutex());
    if (!FcInit()) {
        if (error)
            *error = "fontconfig cannot be initialised";
        return std::nullopt;
    }
    std::string name = fontconfig_family(family);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Matching looks for the nearest font and this is a preference, not a filter, so Font::open
    // checks again that the face is scalable.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must be applied before FcFontMatch, first the configured rules and then
    // the defaults for whatever is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);

    std::optional<FontFile> found;
    FcChar8* file = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FontFile f;
        // The string belongs to match, so the path is copied before match is destroyed below.
        f.path = reinterpret_cast<const char*>(file);
        int index = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
            f.index = index;
        FcChar8* s = nullptr;
        // This is the family actually matched, which can differ from the one asked for.
        if (FcPatternGetString(match, FC_FAMILY, 0, &s) == FcResultMatch)
            f.family = reinterpret_cast<const char*>(s);
        if (FcPatternGetString(match, FC_STYLE, 0, &s) == FcResultMatch)
            f.style = reinterpret_cast<const char*>(s);
        found = std::move(f);
    } else if (error) {
        *error = "no font matches \"" + family + "\"";
    }
    if (match)
        FcPatternDestroy(match);
    return found;
}

std::unique_ptr<Font> Font::open(const std::string& family, int pixel_height, bool bold, bool italic,
                                 std::string* error)
{
    auto fail = [&](std::string why) -> std::unique_ptr<Font> {
        if (error)
            *error = std::move(why);
        return nullptr;
    };
    if (pixel_height <= 0 || pixel_height > 2000)
        return fail("font height " + std::to_string(pixel_height) + " is out of range");
    std::optional<FontFile> file = resolve_font(family, bold, italic, error);
    // resolve_font has already written the reason to error, so fail is not used here.
    if (!file)
        return nullptr;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return fail("FreeType cannot be initialised");
    FT_Face face = nullptr;
    // From here on each failure has to release what is open, the face before the library, until
    // the FreeTypeFont takes over both.
    if (FT_New_Face(library, file->path.c_str(), file->index, &face) != 0) {
        FT_Done_FreeType(library);
        return fail("cannot load font file " + file->path);
    }
    if (!FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return fail("font file " + file->path + " is not scalable");
    }
    return std::make_unique<FreeTypeFont>(library, face, pixel_height);
}

} // namespace platform
