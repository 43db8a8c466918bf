/*
 * Turns the line-based text of a scene description into a Description, and a Description into a
 * filled document. ParseDescription splits each line into words, checks them and keeps the line
 * numbers of the background and the sprites. MakeScene runs afterwards, loads the pictures those
 * lines name and uses the kept numbers, so a picture that fails to load is still reported against
 * its line. Both return false with "name:line: reason" in *error. ColourText goes the other way
 * and formats a stored colour in the notation the parser reads.
 */
#include "kvpack/Description.h"

#include "kvpack/ImageFile.h"
#include "scene/KvsaveDoc.h"
#include "scene/Windows1252.h"
#include "sprite/Sprite.h"

#include "platform/file.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <sstream>

namespace kvpack {

namespace {

// Words of a line; "double quotes" keep spaces in one word.
bool Split(const std::string& line, std::vector<std::string>* words)
{
    // A quote opens a quoted word only where a word starts; inside a word it is an ordinary
    // character, so x="1 2" splits into two words. There is no escape for a quote, and "" gives an
    // empty word, which callers have to expect.
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        if (i >= line.size())
            break;
        std::string w;
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos)
                return false;
            w = line.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
                w += line[i++];
        }
        words->push_back(w);
    }
    return true;
}

// The whole text must be a decimal number: "12px" stops early and fails, as do an empty string and
// a leading plus sign. Parsing into a wider type lets 3000000000 be read and then refused by the
// int range check. *out is untouched on failure.
bool Number(const std::string& s, int* out)
{
    long long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v < INT_MIN || v > INT_MAX)
        return false;
    *out = int(v);
    return true;
}

// Takes exactly # and six hex digits. The red byte comes first in the text but lowest in a
// Colorref, so #FF8000 parses to 0xFF8000 and is stored as 0x000080FF.
bool Colour(const std::string& s, kvsave::Colorref* out)
{
    if (s.size() != 7 || s[0] != '#')
        return false;
    unsigned v = 0;
    auto [p, ec] = std::from_chars(s.data() + 1, s.data() + 7, v, 16);
    if (ec != std::errc() || p != s.data() + 7)
        return false;
    *out = kvsave::RGB(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
    return true;
}

} // namespace

// Reverses Colour: 0x000080FF prints as #FF8000. A non-zero top byte has no place in that
// notation, so the full stored value is appended. The longest result is 27 characters, which fits
// the buffer with its terminator.
std::string ColourText(kvsave::Colorref c)
{
    char text[40];
    int n = std::snprintf(text, sizeof text, "#%02X%02X%02X", c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF);
    if (c >> 24)
        std::snprintf(text + n, sizeof text - size_t(n), " (stored 0x%08X)", c);
    return text;
}

namespace {

// A named value or a plain number.
bool Choice(const std::string& s, std::initializer_list<std::pair<const char*, int>> names, int* out)
{
    // Names are tried first, then any integer is accepted, even one that matches no listed value.
    // A caller that needs a range has to test it, as the background placement does.
    for (auto& [name, value] : names)
        if (s == name) {
            *out = value;
            return true;
        }
    return Number(s, out);
}

// Works on the raw line instead of the split words, so inner runs of spaces and quote marks
// survive in the text. The keyword must be present in the line; the callers have just matched it
// as the first word.
std::string Rest(const std::string& line, const std::string& keyword)
{
    size_t at = line.find(keyword) + keyword.size();
    size_t start = line.find_first_not_of(" \t", at);
    if (start == std::string::npos)
        return {};
    size_t end = line.find_last_not_of(" \t\r");
    return line.substr(start, end - start + 1);
}

} // namespace

// Collects everything in a local Description and copies it to *out only after the last line, so a
// failed parse leaves *out unchanged. A repeated title or notice replaces the earlier one, a
// second background is refused, and sprites keep their order in the text.
bool ParseDescription(const std::string& text, const std::string& name, Description* out, std::string* error)
{
    Description d;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool haveBackground = false;
    while (std::getline(in, line)) {
        ++number;
        // Returns false so that a check can set the message and leave in one statement; number is
        // captured by reference and is therefore the current line.
        auto fail = [&](const std::string& why) {
            *error = name + ":" + std::to_string(number) + ": " + why;
            return false;
        };
        // The scene stores its text as Windows-1252.
        auto storable = [&](const char* what, const std::string& text) {
            std::string stored, why;
            // The converted text is dropped, as this is only a test; the Description keeps the
            // UTF-8 form.
            return kvsave::Utf8ToWindows1252(text, &stored, &why) || fail(std::string(what) + " cannot be stored: " + why);
        };
        std::vector<std::string> w;
        if (!Split(line, &w))
            return fail("unclosed quote");
        // A quoted empty first word is not skipped: its [0] reads as the terminating null, so it
        // falls through to the unknown-line error.
        if (w.empty() || w[0][0] == '#')
            continue;
        const std::string& key = w[0];
        if (key == "title") {
            d.title = Rest(line, "title");
            if (!storable("the title", d.title))
                return false;
        } else if (key == "notice") {
            d.notice = Rest(line, "notice");
            if (!storable("the notice", d.notice))
                return false;
        } else if (key == "background") {
            if (haveBackground)
                return fail("a second background line");
            haveBackground = true;
            d.backgroundLine = number;
            if (w.size() < 2)
                return fail("background needs a kind: gradient, solid or image");
            if (w[1] == "gradient") {
                d.kind = kvsave::kBackgroundGradient;
                // The word count is tested first, because w[2] and w[3] exist only once it has
                // passed.
                if (w.size() < 4 || w.size() > 5 || !Colour(w[2], &d.start) || !Colour(w[3], &d.end))
                    return fail("expected: background gradient #RRGGBB #RRGGBB [vertical|horizontal]");
                if (w.size() == 5 && w[4] != "vertical" && w[4] != "horizontal")
                    return fail("the direction is vertical or horizontal, not \"" + w[4] + "\"");
                d.horizontal = w.size() == 5 && w[4] == "horizontal";
            } else if (w[1] == "solid") {
                d.kind = kvsave::kBackgroundSolid;
                if (w.size() != 3 || !Colour(w[2], &d.solid))
                    return fail("expected: background solid #RRGGBB");
            } else if (w[1] == "image") {
                d.kind = kvsave::kBackgroundBitmap;
                if (w.size() < 3 || w.size() > 4 || w[2].empty())
                    return fail("expected: background image FILE [fit|centre|tile]");
                d.image = w[2];
                if (!storable("the file name", d.image))
                    return false;
                // Stays 0, the same as fit, when no placement is given. Numbers are accepted too,
                // so 2 means tile and 3 is refused by the range test.
                int placement = 0;
                if (w.size() == 4 && (!Choice(w[3], {{"fit", 0}, {"centre", 1}, {"center", 1}, {"tile", 2}}, &placement)
                                      || placement < 0 || placement > 2))
                    return fail("the placement is fit, centre or tile, not \"" + w[3] + "\"");
                d.placement = uint32_t(placement);
            } else {
                return fail("unknown background kind \"" + w[1] + "\"");
            }
        } else if (key == "sprite") {
            if (w.size() < 2 || w[1].empty())
                return fail("expected: sprite FILE [x=N] [y=N] ...");
            SpriteSpec s;
            s.image = w[1];
            if (!storable("the file name", s.image))
                return false;
            s.line = number;
            // Settings may come in any order, and a repeated one overrides the earlier value. The
            // split is at the first equals sign, so the value may contain others.
            for (size_t i = 2; i < w.size(); ++i) {
                size_t eq = w[i].find('=');
                if (eq == std::string::npos)
                    return fail("expected name=value, not \"" + w[i] + "\"");
                std::string k = w[i].substr(0, eq), v = w[i].substr(eq + 1);
                bool ok = true;
                // Any int passes Number here; y=40000 is read successfully and then refused by the
                // 16-bit check after this chain.
                if (k == "x") ok = Number(v, &s.x);
                else if (k == "y") ok = Number(v, &s.y);
                else if (k == "z") ok = Number(v, &s.z);
                else if (k == "phases") ok = Number(v, &s.phases) && s.phases >= 1;
                else if (k == "delay") ok = Number(v, &s.delay);
                else if (k == "vx") ok = Number(v, &s.vx);
                else if (k == "vy") ok = Number(v, &s.vy);
                else if (k == "motion") ok = Choice(v, {{"none", 0}, {"linear", 1}, {"arc", 2}}, &s.motion);
                else if (k == "edge") ok = Choice(v, {{"wrap", 0}, {"pause", 1}, {"bounce", 2}}, &s.edge);
                else if (k == "class") {
                    ok = v == "CAnimSprite" || v == "CPhasedSprite" || v == "CSprite";
                    s.className = v;
                } else
                    return fail("unknown sprite setting \"" + k + "\"");
                if (!ok)
                    return fail("bad value for " + k + ": \"" + v + "\"");
                // Positions are stored as 16-bit values.
                if ((k == "x" || k == "y" || k == "z") && (s.x < -32768 || s.x > 32767 || s.y < -32768 ||
                                                           s.y > 32767 || s.z < -32768 || s.z > 32767))
                    return fail(k + " is out of the 16-bit range");
            }
            d.sprites.push_back(s);
        } else {
            return fail("unknown line \"" + key + "\"");
        }
    }
    *out = d;
    return true;
}

// Resets the document and fills it step by step, so after a failure it is left partly built and
// should not be saved. The notice is not copied into the document; the caller handles it
// separately.
bool MakeScene(const Description& d, const std::string& name, const std::string& baseDir, kvsave::CKvsaveDoc* doc,
               std::string* error)
{
    auto resolve = [&](const std::string& path) {
        // A rooted path is used as written, and with an empty baseDir a relative one is left to
        // the current directory. Otherwise bg.bmp with baseDir scenes is looked up inside scenes.
        if (path.empty() || baseDir.empty() || platform::utf8_path(path).has_root_path())
            return path;
        return platform::path_text(platform::utf8_path(baseDir) / platform::utf8_path(path));
    };
    doc->OnNewDocument();
    doc->m_strTitle = d.title;
    doc->m_nBackgroundKind = d.kind;
    doc->m_nGradientDirection = d.horizontal ? 1 : 0;
    doc->m_nBitmapPlacement = d.placement;
    doc->m_crSolid = d.solid;
    doc->m_crGradientStart = d.start;
    doc->m_crGradientEnd = d.end;
    if (d.kind == kvsave::kBackgroundBitmap) {
        std::string why;
        kvsave::DibBlock block = LoadImageFile(resolve(d.image), &why);
        if (block.empty()) {
            *error = name + ":" + std::to_string(d.backgroundLine) + ": " + why;
            return false;
        }
        auto* background = new kvsave::CDIB;
        background->SetBlock(std::move(block));
        doc->SetBackground(background);
        // Stores the name as the description gives it, not the resolved path, so baseDir does not
        // end up in the scene.
        doc->m_strBackgroundFile = d.image;
    }
    for (const SpriteSpec& s : d.sprites) {
        std::string why;
        kvsave::DibBlock block = LoadImageFile(resolve(s.image), &why);
        auto fail = [&](const std::string& text) {
            *error = name + ":" + std::to_string(s.line) + ": " + text;
            return false;
        };
        if (block.empty())
            return fail(why);
        kvsave::CSprite* sprite;
        if (s.className == "CSprite")
            sprite = new kvsave::CSprite;
        else if (s.className == "CPhasedSprite")
            sprite = new kvsave::CPhasedSprite;
        else
            sprite = new kvsave::CAnimSprite;
        // Inserted before the remaining checks: the error returns below do not delete the sprite,
        // whose pointer has already been handed to the list.
        doc->m_sprites.Insert(sprite);
        // The picture has to be in place before SetPhaseCount below, which can refuse a count the
        // picture is too short for.
        sprite->m_source.SetBlock(std::move(block));
        sprite->m_strFile1 = s.image;
        sprite->m_x = s.x;
        sprite->m_y = s.y;
        sprite->m_z = s.z;
        // Tests the object's real type instead of className, so classes derived from CPhasedSprite
        // get their phases here as well.
        if (auto* phased = dynamic_cast<kvsave::CPhasedSprite*>(sprite)) {
            if (!phased->SetPhaseCount(s.phases))
                return fail("the picture is too short for " + std::to_string(s.phases) + " phases");
            phased->m_nPhaseDelay = s.delay;
        } else if (s.phases != 1) {
            // Reached only for a sprite without phases; a count of 1 is accepted because it asks
            // for nothing special.
            return fail("a CSprite has one phase");
        }
        if (auto* anim = dynamic_cast<kvsave::CAnimSprite*>(sprite)) {
            anim->m_nVelX = s.vx;
            anim->m_nVelY = s.vy;
            anim->m_nMotion = s.motion;
            anim->m_nEdgeMode = s.edge;
        }
    }
    return true;
}

} // namespace kvpack
