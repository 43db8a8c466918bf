// Draws the frames of the bundled sample animation: a banded torus turning half a turn,
// lit from the upper left, on black. Same frames on every run.
//
//   make_sample DIR [FRAMES]   writes DIR/frame-00.png ...

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "rlx/ImageFiles.h"

namespace {

// A 4:3 picture; the ray set-up in main divides by the height for both axes.
constexpr int kWidth = 192, kHeight = 144;
constexpr double kPi = 3.14159265358979323846;

struct Vec {
    double x, y, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The vector must not be zero, or the division gives infinities.
Vec Normalise(Vec a) { return a * (1.0 / std::sqrt(Dot(a, a))); }

// The torus in its own frame: ring radius 1, tube radius 0.42, around the y axis.
double TorusDistance(Vec p)
{
    // q is the distance from the ring's centre line measured in the xz plane. The result is
    // signed: (1.42, 0, 0) gives 0, on the surface, and points inside the tube are negative.
    double q = std::sqrt(p.x * p.x + p.z * p.z) - 1.0;
    return std::sqrt(q * q + p.y * p.y) - 0.42;
}

struct Pose {
    double ca, sa, cb, sb; // turn about y, then tilt about x
    Vec ToObject(Vec p) const
    {
        // The inverse of the pose, so the tilt is undone first and the turn second.
        Vec t{p.x, cb * p.y + sb * p.z, -sb * p.y + cb * p.z};
        return {ca * t.x - sa * t.z, t.y, sa * t.x + ca * t.z};
    }
};

// Walks a ray from origin, stepping each time by the distance to the torus, and lights the first
// point it hits. dir must have unit length, or the steps would overshoot.
uint32_t Shade(const Pose& pose, Vec origin, Vec dir)
{
    double t = 0;
    // The eye is 3.6 from the centre and the torus reaches 1.42, so beyond 8 the ray has surely
    // missed. The step limit stops rays that graze the surface.
    for (int i = 0; i < 96 && t < 8; ++i) {
        Vec p = origin + dir * t;
        double d = TorusDistance(pose.ToObject(p));
        if (d < 1e-4) {
            const double e = 1e-4;
            Vec o = pose.ToObject(p);
            // The normal in world space from differences along the world axes.
            Vec n = Normalise(Vec{TorusDistance(pose.ToObject(p + Vec{e, 0, 0})) - TorusDistance(pose.ToObject(p - Vec{e, 0, 0})),
                                  TorusDistance(pose.ToObject(p + Vec{0, e, 0})) - TorusDistance(pose.ToObject(p - Vec{0, e, 0})),
                                  TorusDistance(pose.ToObject(p + Vec{0, 0, e})) - TorusDistance(pose.ToObject(p - Vec{0, 0, e}))});
            Vec light = Normalise(Vec{-0.6, 0.7, -0.5});
            double diffuse = std::max(0.0, Dot(n, light));
            // dir points away from the eye, so subtracting it gives the direction halfway between
            // light and viewer.
            Vec half = Normalise(light - dir);
            double specular = std::pow(std::max(0.0, Dot(n, half)), 40);
            // Eight bands of colour around the ring.
            double around = std::atan2(o.z, o.x);
            // Uses the object's own coordinates, so the bands turn with the torus. An angle of 0
            // gives band 4; exactly pi gives 8, which the mask wraps to 0.
            int band = int(std::floor((around + kPi) / (2 * kPi) * 8)) & 7;
            static const double colours[8][3] = {{0.95, 0.25, 0.2}, {0.95, 0.7, 0.15}, {0.3, 0.8, 0.25}, {0.15, 0.6, 0.9},
                                                  {0.55, 0.3, 0.9}, {0.95, 0.4, 0.7}, {0.9, 0.9, 0.85}, {0.2, 0.75, 0.7}};
            double rgb[3];
            // The highlight can lift a channel past 1, and without the clamp it would overflow
            // into the neighbouring byte.
            for (int c = 0; c < 3; ++c)
                rgb[c] = std::clamp(colours[band][c] * (0.12 + 0.88 * diffuse) + 0.6 * specular, 0.0, 1.0);
            return uint32_t(std::lround(rgb[0] * 255)) << 16 | uint32_t(std::lround(rgb[1] * 255)) << 8 |
                   uint32_t(std::lround(rgb[2] * 255));
        }
        // Rotation keeps lengths, so no surface lies nearer than d.
        t += d;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_sample DIR [FRAMES]\n");
        return 2;
    }
    std::string dir = argv[1];
    // atoi gives 0 for text that is not a number, which the range check refuses.
    int frames = argc > 2 ? std::atoi(argv[2]) : 36;
    if (frames < 1 || frames > 1000) {
        std::fprintf(stderr, "make_sample: FRAMES must be 1 to 1000\n");
        return 2;
    }
    mkdir(dir.c_str(), 0777);
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    Vec eye{0, 0, -3.6};
    for (int f = 0; f < frames; ++f) {
        // Stops one step short of the half turn: 36 frames go from 0 to 175 degrees.
        double a = kPi * f / frames; // half a turn; ping-pong turns it back
        // The tilt swings once between 0.2 and 0.7 radians.
        double b = 0.45 + 0.25 * std::sin(2 * kPi * f / frames);
        Pose pose{std::cos(a), std::sin(a), std::cos(b), std::sin(b)};
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // Aims through the pixel's centre, with y flipped because rows run downwards.
                Vec dir = Normalise(Vec{(x + 0.5 - kWidth / 2.0) / kHeight * 1.05, (kHeight / 2.0 - y - 0.5) / kHeight * 1.05, 1});
                pixels[size_t(y) * kWidth + x] = 0xFF000000 | Shade(pose, eye, dir);
            }
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%02d.png", f);
        std::string error;
        if (!rlx::WritePngRgb(dir + name, kWidth, kHeight, pixels.data(), error)) {
            std::fprintf(stderr, "make_sample: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
