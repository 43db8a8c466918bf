// Draws the sample scene's pictures and writes its description, for `kvpack build`:
//   kvsave-sample-gen OUTDIR
// Everything is computed from fixed shapes, so every run gives the same files.

#include "dib/PackedDib.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using kvsave::Colorref;
using kvsave::DibBlock;
using kvsave::RGB;

namespace {

// Set once by main before any drawing starts. Write puts it in front of each file name.
std::string g_dir;

// A new canvas is filled with this unless told otherwise, so whatever a sprite leaves undrawn
// stays transparent. Pack also reserves table entry 0 for it.
const Colorref kKey = RGB(255, 0, 255); // the sprites' transparent background

// An RGB canvas; y counts from the top.
struct Canvas {
    int w, h;
    std::vector<Colorref> px;
    // The cast makes the product a size_t before the multiplication, so it is not computed in int.
    Canvas(int w_, int h_, Colorref fill = kKey) : w(w_), h(h_), px(size_t(w_) * h_, fill) {}
    // Points outside the canvas are dropped, so the shape methods below can loop over boxes that
    // overhang the edges.
    void Set(int x, int y, Colorref c)
    {
        if (x >= 0 && y >= 0 && x < w && y < h)
            px[size_t(y) * w + x] = c;
    }
    // Unlike Set this does no range check, so the caller must stay inside the canvas. Paste does,
    // by looping over the source's own size.
    Colorref Get(int x, int y) const { return px[size_t(y) * w + x]; }
    // Tests the centre of each pixel, hence the 0.5, against the ellipse equation. Both radii must
    // be above zero because they are divisors. With centre 20 and radius 19, column 0 gives
    // -19.5/19 and stays out, while column 1 gives -18.5/19 and is drawn.
    void Ellipse(double cx, double cy, double rx, double ry, Colorref c)
    {
        for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; ++y)
            for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; ++x) {
                double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
                if (dx * dx + dy * dy <= 1.0)
                    Set(x, y, c);
            }
    }
    // The right and bottom bounds are exclusive: x0=24, x1=26 paints columns 24 and 25. Nothing is
    // drawn when a bound does not exceed its start.
    void Rect(int x0, int y0, int x1, int y1, Colorref c)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Set(x, y, c);
    }
    // A filled triangle.
    void Triangle(double ax, double ay, double bx, double by, double cx, double cy, Colorref c)
    {
        // The sign tells which side of the line through the two given points (px, py) lies on;
        // zero means it is on the line.
        auto side = [](double px, double py, double x0, double y0, double x1, double y1) {
            return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0);
        };
        int minX = int(std::min({ax, bx, cx})), maxX = int(std::max({ax, bx, cx})) + 1;
        int minY = int(std::min({ay, by, cy})), maxY = int(std::max({ay, by, cy})) + 1;
        for (int y = minY; y <= maxY; ++y)
            for (int x = minX; x <= maxX; ++x) {
                double px = x + 0.5, py = y + 0.5;
                double d1 = side(px, py, ax, ay, bx, by), d2 = side(px, py, bx, by, cx, cy),
                       d3 = side(px, py, cx, cy, ax, ay);
                // A pixel is outside only when it lies left of one edge and right of another.
                // Testing for mixed signs instead of one fixed sign lets the corners be given in
                // either winding, and pixels exactly on an edge count as inside.
                bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
                if (!(neg && pos))
                    Set(x, y, c);
            }
    }
    // Copies another canvas in, cell by cell for strips.
    void Paste(const Canvas& c, int ox, int oy)
    {
        // Key-coloured pixels are copied like the others, so this overwrites the target instead of
        // blending over it.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                Set(ox + x, oy + y, c.Get(x, y));
    }
};

// A packed image of `bits` (1, 4, 8 or 24); indexed depths build their table from the colours used.
DibBlock Pack(const Canvas& c, int bits)
{
    std::vector<Colorref> table;
    // Returns the table position of a colour, adding it at the end when it is new, so indexes
    // follow the order of first use.
    auto indexOf = [&](Colorref col) {
        for (size_t i = 0; i < table.size(); ++i)
            if (table[i] == col)
                return int(i);
        table.push_back(col);
        return int(table.size() - 1);
    };
    std::vector<int> idx(c.px.size());
    if (bits <= 8) {
        // Registering the key first makes it index 0 even in a picture without transparent pixels.
        // It takes up a slot, so a 4-bit picture has room for 15 other colours and a 1-bit picture
        // for one.
        indexOf(kKey);
        for (size_t i = 0; i < c.px.size(); ++i)
            idx[i] = indexOf(c.px[i]);
        if (table.size() > (size_t(1) << bits)) {
            std::fprintf(stderr, "kvsave-sample-gen: %zu colours for %d bits\n", table.size(), bits);
            std::exit(1);
        }
    }
    // DIB rows are padded to a multiple of four bytes, so this can be more than the pixels need:
    // 30 pixels at 4 bits fill 15 bytes and take 16.
    int row = kvsave::DibRowSize(bits, c.w);
    DibBlock b = kvsave::CreateDib(c.w, c.h, bits);
    // The header has to be taken out here, because the assign below wipes the block. It goes back
    // in with the real colour count.
    kvsave::BitmapInfoHeader h = kvsave::ReadInfoHeader(b);
    size_t tableSize = bits <= 8 ? table.size() * 4 : 0;
    if (bits <= 8)
        h.biClrUsed = uint32_t(table.size());
    // Room for the 40-byte header, the table and the rows. The zero fill matters: the 4-bit and
    // 1-bit cases only OR bits in, and the fourth byte of each table entry is never written.
    b.assign(40 + tableSize + size_t(row) * c.h, 0);
    kvsave::WriteInfoHeader(b, h);
    // Entries are stored blue, green, red. At 24 bits the table is empty and the loop does
    // nothing.
    for (size_t i = 0; i < table.size(); ++i) {
        b[40 + i * 4] = kvsave::GetBValue(table[i]);
        b[41 + i * 4] = kvsave::GetGValue(table[i]);
        b[42 + i * 4] = kvsave::GetRValue(table[i]);
    }
    uint8_t* bitsStart = b.data() + 40 + tableSize;
    for (int y = 0; y < c.h; ++y) {
        // DIB rows run from bottom to top, so canvas row 0 goes into the last stored row.
        uint8_t* r = bitsStart + size_t(c.h - 1 - y) * row;
        for (int x = 0; x < c.w; ++x) {
            size_t i = size_t(y) * c.w + x;
            Colorref col = c.px[i];
            switch (bits) {
            case 24:
                r[x * 3] = kvsave::GetBValue(col);
                r[x * 3 + 1] = kvsave::GetGValue(col);
                r[x * 3 + 2] = kvsave::GetRValue(col);
                break;
            case 8: r[x] = uint8_t(idx[i]); break;
            // Two pixels share a byte, the even one in the high half: x=4 and x=5 both land in
            // byte 2.
            case 4: r[x / 2] |= uint8_t((x & 1) ? idx[i] : idx[i] << 4); break;
            // One bit per pixel, leftmost in the highest bit: x=10 is bit 5 of byte 1. The table
            // check above keeps the index at 0 or 1.
            default: r[x / 8] |= uint8_t((idx[i] & 1) << (7 - x % 8)); break;
            }
        }
    }
    return b;
}

// The 8-bit image as a run-length file: runs only, one end-of-line per row.
std::vector<uint8_t> Rle8File(const DibBlock& b)
{
    // Expects an 8-bit block from Pack, whose biClrUsed holds the true table length; the pixel
    // offset is worked out from it.
    kvsave::BitmapInfoHeader h = kvsave::ReadInfoHeader(b);
    size_t tableSize = size_t(h.biClrUsed) * 4;
    int row = kvsave::DibRowSize(8, h.biWidth);
    std::vector<uint8_t> data;
    const uint8_t* bits = b.data() + 40 + tableSize;
    // Rows are taken in stored order, bottom first, which is also the order of run-length data.
    for (int y = 0; y < h.biHeight; ++y) {
        const uint8_t* r = bits + size_t(y) * row;
        for (int x = 0; x < h.biWidth;) {
            // A run's count must fit in one byte and cannot be 0, which marks an escape. A row of
            // 300 equal pixels becomes runs of 255 and 45.
            int n = 1;
            while (x + n < h.biWidth && n < 255 && r[x + n] == r[x])
                ++n;
            data.push_back(uint8_t(n));
            data.push_back(r[x]);
            x += n;
        }
        // The pair 0, 0 ends a line; the last row gets 0, 1 instead, which ends the whole bitmap.
        data.push_back(0);
        data.push_back(y + 1 == h.biHeight ? 1 : 0);
    }
    // Keeps only the header and colour table; the uncompressed rows are replaced by the runs.
    DibBlock packed(b.begin(), b.begin() + std::ptrdiff_t(40 + tableSize));
    h.biCompression = kvsave::BI_RLE8;
    // The length of compressed data cannot be derived from width and height, so the header has to
    // state it.
    h.biSizeImage = uint32_t(data.size());
    kvsave::WriteInfoHeader(packed, h);
    packed.insert(packed.end(), data.begin(), data.end());
    return kvsave::DibToFileBytes(packed);
}

// The directory must already exist, since opening a stream does not create it. A failed open also
// ends in the error exit below, as the stream stays in its failed state.
void Write(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(g_dir + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "kvsave-sample-gen: cannot write %s/%s\n", g_dir.c_str(), name.c_str());
        std::exit(1);
    }
}

void Bmp(const std::string& name, const Canvas& c, int bits)
{
    Write(name, kvsave::DibToFileBytes(Pack(c, bits)));
}

// A vertical strip of `n` cells drawn by cell(canvas, i).
Canvas Strip(int w, int h, int n, const std::function<void(Canvas&, int)>& cell)
{
    // Cells are stacked downwards: with h=24, cell 1 starts at row 24.
    Canvas strip(w, h * n);
    for (int i = 0; i < n; ++i) {
        // Each cell gets a fresh canvas, so a shape that overhangs is cut at the cell's edge and
        // cannot spill into the neighbouring phase.
        Canvas c(w, h);
        cell(c, i);
        strip.Paste(c, 0, h * i);
    }
    return strip;
}

// Blends each channel separately, t=0 giving a and t=1 giving b; red 40 to 190 at t=0.5 gives 115.
// t is not clamped, so a result outside 0 to 255 would wrap in the uint8_t cast.
Colorref Mix(Colorref a, Colorref b, double t)
{
    auto m = [&](int x, int y) { return uint8_t(std::lround(x + (y - x) * t)); };
    return RGB(m(kvsave::GetRValue(a), kvsave::GetRValue(b)), m(kvsave::GetGValue(a), kvsave::GetGValue(b)),
               m(kvsave::GetBValue(a), kvsave::GetBValue(b)));
}

void Background()
{
    Canvas c(640, 480, 0);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            Colorref col;
            if (y < 300) {
                col = Mix(RGB(40, 70, 150), RGB(190, 215, 240), y / 300.0);
            } else {
                // Shifts the blend by up to 0.06 either way, so t can fall slightly outside 0 to
                // 1. The two water colours leave enough room for the channels not to wrap.
                double wave = std::sin(x / 23.0 + y / 3.0) * 0.06;
                col = Mix(RGB(20, 110, 150), RGB(5, 35, 80), (y - 300) / 180.0 + wave);
            }
            c.Set(x, y, col);
        }
    c.Ellipse(520, 90, 46, 46, RGB(255, 230, 120));
    c.Ellipse(520, 90, 38, 38, RGB(255, 245, 190));
    // Sand hills at the bottom.
    for (int x = 0; x < 640; ++x) {
        // The two waves add up to less than 18, so the sand starts between rows 422 and 458 in
        // every column.
        int top = 440 + int(12 * std::sin(x / 57.0) + 6 * std::sin(x / 13.0));
        for (int y = top; y < 480; ++y)
            c.Set(x, y, Mix(RGB(220, 190, 120), RGB(170, 140, 80), (y - top) / 40.0));
    }
    // Needs 24 bits: the blends give more colours than an 8-bit table holds, and Pack would exit.
    Bmp("background.bmp", c, 24);
}

void Sprites()
{
    const Colorref red = RGB(210, 30, 40), white = RGB(255, 255, 255), black = RGB(0, 0, 0),
                   orange = RGB(250, 140, 20), yellow = RGB(250, 220, 30), green = RGB(40, 160, 60),
                   blue = RGB(40, 80, 200), grey = RGB(120, 120, 130), brown = RGB(120, 80, 40);

    Canvas ball(40, 40);
    ball.Ellipse(20, 20, 19, 19, red);
    ball.Ellipse(14, 13, 6, 5, white);
    Bmp("ball.bmp", ball, 4);

    Bmp("fish.bmp", Strip(48, 24, 2, [&](Canvas& c, int i) {
            c.Ellipse(28, 12, 18, 9, orange);
            // Swings the tail between the phases. Its rear corners reach row -1 in the first and
            // row 25 in the second, and the 24-row cell clips both.
            double t = i ? 4 : -4;
            c.Triangle(12, 12, 1, 3 + t, 1, 21 + t, orange);
            c.Ellipse(38, 9, 2.5, 2.5, black);
            c.Rect(24, 5, 26, 19, white);
        }), 4);

    // The second fish is stored run-length compressed.
    Write("fish2.bmp", Rle8File(Pack(Strip(40, 20, 2, [&](Canvas& c, int i) {
        c.Ellipse(16, 10, 14, 7, blue);
        double t = i ? 3 : -3;
        c.Triangle(28, 10, 39, 2 + t, 39, 18 + t, blue);
        c.Ellipse(8, 8, 2, 2, white);
        for (int k = 0; k < 3; ++k)
            c.Rect(12 + 4 * k, 6, 13 + 4 * k, 14, yellow);
    }), 8)));

    Bmp("bird.bmp", Strip(36, 20, 2, [&](Canvas& c, int i) {
            c.Ellipse(18, 12, 9, 4, black);
            // Both wings rise from the same base across the body; their tips are at row 1 in the
            // first phase and row 19 in the second.
            if (i == 0) {
                c.Triangle(12, 11, 24, 11, 4, 1, black);
                c.Triangle(12, 11, 24, 11, 30, 1, black);
            } else {
                c.Triangle(12, 12, 24, 12, 4, 19, black);
                c.Triangle(12, 12, 24, 12, 32, 19, black);
            }
            c.Triangle(27, 11, 27, 14, 33, 12, orange);
        }), 4);

    Bmp("butterfly.bmp", Strip(24, 18, 3, [&](Canvas& c, int i) {
            // Takes the values 11, 7 and 3, so the wings fold while their inner edges stay at
            // x=12. A fourth phase would give -1, which Ellipse cannot use as a radius.
            double open = 11 - 4 * i;
            c.Ellipse(12 - open / 2, 7, open / 2, 6, yellow);
            c.Ellipse(12 + open / 2, 7, open / 2, 6, yellow);
            c.Ellipse(12 - open / 3, 13, open / 3, 4, orange);
            c.Ellipse(12 + open / 3, 13, open / 3, 4, orange);
            c.Rect(11, 3, 13, 17, black);
        }), 4);

    // Bubbles: two colours, one bit per pixel.
    Canvas bubble(16, 16);
    bubble.Ellipse(8, 8, 7.5, 7.5, white);
    // Painting with the key cuts the inside out again, leaving a ring 1.5 pixels wide and adding
    // no third colour, which 1 bit could not hold.
    bubble.Ellipse(8, 8, 6, 6, kKey);
    bubble.Ellipse(5, 5, 1.5, 1.5, white);
    Bmp("bubble.bmp", bubble, 1);

    Bmp("bee.bmp", Strip(20, 14, 2, [&](Canvas& c, int i) {
            c.Ellipse(10, 9, 8, 4.5, yellow);
            for (int k = 0; k < 3; ++k)
                c.Rect(5 + 4 * k, 5, 7 + 4 * k, 14, black);
            c.Ellipse(i ? 7 : 9, 3, 4, 3, RGB(210, 230, 250));
        }), 24);

    Canvas cloud(120, 50);
    for (auto [x, y, r] : {std::tuple{30.0, 30.0, 18.0}, {55.0, 22.0, 22.0}, {82.0, 28.0, 19.0}, {100.0, 34.0, 13.0}})
        cloud.Ellipse(x, y, r, r * 0.8, RGB(245, 245, 250));
    // Fills the gaps between the puffs and gives the cloud a flat base. The shaded line below lies
    // on this rectangle's last row, so it must be drawn afterwards.
    cloud.Rect(22, 34, 104, 45, RGB(245, 245, 250));
    for (int x = 22; x < 104; ++x)
        cloud.Set(x, 44, RGB(200, 205, 220));
    Bmp("cloud.bmp", cloud, 8);

    Bmp("leaf.bmp", Strip(20, 20, 4, [&](Canvas& c, int i) {
            // Turns the leaf by 45 degrees per phase. At i=0 the long axis runs from (2,10) to
            // (18,10), and the two triangles on it reach (10,14) and (10,6), one in each green.
            double a = i * 3.14159 / 4;
            double dx = std::cos(a) * 8, dy = std::sin(a) * 8;
            c.Triangle(10 - dx, 10 - dy, 10 + dx, 10 + dy, 10 - dy * 0.5, 10 + dx * 0.5, green);
            c.Triangle(10 - dx, 10 - dy, 10 + dx, 10 + dy, 10 + dy * 0.5, 10 - dx * 0.5, RGB(60, 190, 80));
        }), 4);

    Bmp("star.bmp", Strip(16, 16, 2, [&](Canvas& c, int i) {
            // The star's four points are triangles on a 4-pixel base through the centre; only
            // their length changes, from 4 to 7.
            double r = i ? 7 : 4;
            c.Triangle(8, 8 - r, 8 - 2, 8, 8 + 2, 8, white);
            c.Triangle(8, 8 + r, 8 - 2, 8, 8 + 2, 8, white);
            c.Triangle(8 - r, 8, 8, 8 - 2, 8, 8 + 2, white);
            c.Triangle(8 + r, 8, 8, 8 - 2, 8, 8 + 2, white);
        }), 4);

    Canvas rock(60, 30);
    rock.Ellipse(30, 20, 29, 12, grey);
    rock.Ellipse(22, 15, 12, 6, RGB(160, 160, 170));
    rock.Ellipse(40, 24, 8, 4, RGB(90, 90, 100));
    Bmp("rock.bmp", rock, 24);

    Bmp("snail.bmp", Strip(30, 20, 2, [&](Canvas& c, int i) {
            c.Rect(2, 15, 26, 19, RGB(200, 170, 120));
            c.Ellipse(14, 10, 8, 8, brown);
            c.Ellipse(14, 10, 4, 4, orange);
            // Height of the eye stalk. Stalk and eye both use it, so the eye stays on the tip at
            // row 9 or row 12.
            int h = i ? 3 : 6;
            c.Rect(24, 15 - h, 25, 15, RGB(200, 170, 120));
            c.Ellipse(24.5, 15.0 - h, 1.5, 1.5, black);
        }), 4);

    Canvas beach(30, 30);
    beach.Ellipse(15, 15, 14, 14, white);
    beach.Triangle(15, 15, 1, 15, 15, 1, blue);
    beach.Triangle(15, 15, 29, 15, 15, 29, green);
    Bmp("beachball.bmp", beach, 4);

    Canvas kite(30, 40);
    kite.Triangle(15, 0, 0, 14, 30, 14, red);
    // Shares its upper edge at y=14 with the red triangle, and its lower tip at y=30 is where the
    // tail begins.
    kite.Triangle(15, 30, 0, 14, 30, 14, yellow);
    kite.Rect(14, 30, 16, 40, black);
    Bmp("kite.bmp", kite, 4);
}

void DescriptionFile()
{
    // The file names must match those written by Background and Sprites, and each phases value
    // must equal the cell count passed to Strip, such as 4 for the leaf. One bubble picture serves
    // three sprites.
    const char* text =
        "# The sample scene of kvsave, drawn by kvsave-sample-gen.\n"
        "title Aquarelle\n"
        "notice Scène d'exemple (kvpack)\n"
        "background image background.bmp fit\n"
        "# front to back\n"
        "sprite ball.bmp x=60 y=200 vx=30 vy=40 motion=arc edge=bounce\n"
        "sprite beachball.bmp x=500 y=260 vx=-22 vy=30 motion=arc edge=wrap\n"
        "sprite bee.bmp x=300 y=150 phases=2 delay=20 vx=55 vy=21 edge=bounce\n"
        "sprite butterfly.bmp x=200 y=100 phases=3 delay=14 vx=12 vy=9 edge=bounce\n"
        "sprite fish.bmp x=100 y=360 phases=2 delay=12 vx=25 edge=wrap\n"
        "sprite fish2.bmp x=420 y=400 phases=2 delay=10 vx=-18 edge=pause\n"
        "sprite bubble.bmp x=150 y=470 vx=2 vy=-15 edge=wrap\n"
        "sprite bubble.bmp x=440 y=420 vx=-3 vy=-11 edge=wrap\n"
        "sprite bubble.bmp x=300 y=450 vy=-19 edge=pause\n"
        "sprite bird.bmp x=0 y=60 phases=2 delay=16 vx=40 vy=-3 edge=wrap\n"
        "sprite leaf.bmp x=560 y=120 phases=4 delay=15 vx=-15 vy=25 motion=arc edge=pause\n"
        "sprite kite.bmp x=80 y=30 vy=8 edge=bounce\n"
        "sprite snail.bmp x=380 y=430 phases=2 delay=4 motion=none\n"
        "sprite star.bmp x=120 y=40 phases=2 delay=14 class=CPhasedSprite\n"
        "sprite rock.bmp x=240 y=438 class=CSprite\n"
        "sprite cloud.bmp x=330 y=30 vx=6 edge=wrap\n";
    // The length counts bytes, not characters, so the accented letter is written whole; the
    // closing zero is left out.
    std::vector<uint8_t> bytes(text, text + std::char_traits<char>::length(text));
    Write("sample.txt", bytes);
}

} // namespace

int main(int argc, char** argv)
{
    // Wrong usage returns 2, while a failure in Pack or Write exits with 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: kvsave-sample-gen OUTDIR\n");
        return 2;
    }
    g_dir = argv[1];
    Background();
    Sprites();
    DescriptionFile();
    return 0;
}
