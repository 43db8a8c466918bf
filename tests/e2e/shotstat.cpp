// Measures screenshots for the end-to-end tests, so a script can ask "is anything drawn
// here", "where", "of which colour" and "did it change" without image tools of its own.
//
//   shotstat count FILE [--rect X,Y,W,H] [--colour RRGGBB[/TOL]]
//       pixels in the rectangle that are not black, or that are within TOL (per channel)
//       of the colour
//   shotstat bbox FILE [--rect X,Y,W,H]      "X Y W H" of the non-black pixels, or "none"
//   shotstat diff A B [--rect X,Y,W,H]       pixels that differ between two shots
//   shotstat colours FILE [--rect X,Y,W,H]   how many distinct colours there are
//   shotstat size FILE                       "W H"

#include "platform/png.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

struct Options {
    std::vector<std::string> files;
    std::optional<platform::Rect> rect;
    std::optional<uint32_t> colour;
    int tolerance = 0;
};

[[noreturn]] void usage(const char* why)
{
    std::fprintf(stderr, "shotstat: %s\n", why);
    std::exit(2);
}

platform::Image load(const std::string& path)
{
    std::string error;
    auto image = platform::read_png(path, &error);
    if (!image) {
        std::fprintf(stderr, "shotstat: %s\n", error.c_str());
        std::exit(2);
    }
    return std::move(*image);
}

platform::Rect area(const Options& o, const platform::Image& image)
{
    platform::Rect r = o.rect.value_or(platform::Rect {0, 0, image.width(), image.height()});
    int x0 = std::clamp(r.x, 0, image.width()), y0 = std::clamp(r.y, 0, image.height());
    int x1 = std::clamp(r.right(), 0, image.width()), y1 = std::clamp(r.bottom(), 0, image.height());
    return {x0, y0, x1 - x0, y1 - y0};
}

bool near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8) {
        int d = int((a >> shift) & 0xff) - int((b >> shift) & 0xff);
        if (std::abs(d) > tolerance)
            return false;
    }
    return true;
}

uint32_t rgb(const platform::Image& image, int x, int y) { return image.row32(y)[x] & 0xffffff; }

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        usage("usage: shotstat count|bbox|diff|colours|size FILE... [--rect X,Y,W,H] [--colour RRGGBB[/TOL]]");
    std::string verb = argv[1];
    Options o;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--rect" && i + 1 < argc) {
            platform::Rect r;
            if (std::sscanf(argv[++i], "%d,%d,%d,%d", &r.x, &r.y, &r.width, &r.height) != 4)
                usage("--rect takes X,Y,W,H");
            o.rect = r;
        } else if (arg == "--colour" && i + 1 < argc) {
            unsigned value = 0;
            int tolerance = 0;
            int n = std::sscanf(argv[++i], "%6x/%d", &value, &tolerance);
            if (n < 1)
                usage("--colour takes RRGGBB[/TOL]");
            o.colour = value;
            o.tolerance = tolerance;
        } else {
            o.files.push_back(arg);
        }
    }
    if (o.files.empty())
        usage("no file given");
    platform::Image a = load(o.files[0]);
    platform::Rect r = area(o, a);

    if (verb == "size") {
        std::printf("%d %d\n", a.width(), a.height());
    } else if (verb == "count") {
        long n = 0;
        for (int y = r.y; y < r.bottom(); ++y)
            for (int x = r.x; x < r.right(); ++x) {
                uint32_t p = rgb(a, x, y);
                n += o.colour ? near(p, *o.colour, o.tolerance) : p != 0;
            }
        std::printf("%ld\n", n);
    } else if (verb == "bbox") {
        int x0 = a.width(), y0 = a.height(), x1 = -1, y1 = -1;
        for (int y = r.y; y < r.bottom(); ++y)
            for (int x = r.x; x < r.right(); ++x)
                if (rgb(a, x, y) != 0) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y);
                    x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        if (x1 < 0)
            std::printf("none\n");
        else
            std::printf("%d %d %d %d\n", x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    } else if (verb == "diff") {
        if (o.files.size() != 2)
            usage("diff takes two files");
        platform::Image b = load(o.files[1]);
        if (a.width() != b.width() || a.height() != b.height())
            usage("the two shots differ in size");
        long n = 0;
        for (int y = r.y; y < r.bottom(); ++y)
            for (int x = r.x; x < r.right(); ++x)
                n += rgb(a, x, y) != rgb(b, x, y);
        std::printf("%ld\n", n);
    } else if (verb == "colours") {
        std::set<uint32_t> seen;
        for (int y = r.y; y < r.bottom(); ++y)
            for (int x = r.x; x < r.right(); ++x)
                seen.insert(rgb(a, x, y));
        std::printf("%zu\n", seen.size());
    } else {
        usage("unknown verb");
    }
    return 0;
}
