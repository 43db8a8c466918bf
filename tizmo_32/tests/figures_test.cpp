/*
 * Checks the depth levels of the figures in two stages. _GetFigureLevel is first held against
 * fixed values and against short formulas written out again here. It then serves as the reference
 * for FigureRows, which must give the same level at each pixel compared, across ordinary, odd and
 * extreme geometries. A failure in the first stage therefore also puts the reference of the second
 * in doubt.
 */
#include "figures/FigureRows.h"
#include "figures/Figures.h"
#include "figures/TizmoMath.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

// The figure comes before the rotation here, the reverse of _GetFigureLevel, so that the rotation
// can default to 0.
int level(int x, int y, int cx, int cy, int figure, int rotation = 0)
{
    return _GetFigureLevel(x, y, cx, cy, rotation, figure);
}

TEST(FigureLevel, FlatPlaneForZeroAndOutOfRangeNumbers)
{
    // 23 is the highest figure, so 24 and -24 are the first numbers out of range on either side.
    // INT_MIN is included because its negation does not fit an int.
    for (int figure : {0, 24, 100, -24, INT_MIN, INT_MAX})
        for (int x : {0, 37, 400})
            for (int y : {0, 99, 333})
                EXPECT_EQ(level(x, y, 200, 150, figure), 0) << figure;
}

TEST(FigureLevel, NegativeNumberIsTheSameFigure)
{
    for (int x = 0; x < 400; x += 7)
        for (int y = 0; y < 300; y += 11)
            ASSERT_EQ(level(x, y, 210, 150, -5), level(x, y, 210, 150, 5));
}

// One row of the table below: a point, the centre, the rotation in degrees, the figure and the
// level it must give.
struct Case {
    const char* what;
    int x, y, cx, cy, rotation, figure, expected;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failure would show the struct as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class FigureCases : public testing::TestWithParam<Case> {};

// Runs once per row. Many rows come in pairs, at the rim and just beyond it, where the level must
// fall to 0. For figure 23 the measure is M/2 + m, with M the larger and m the smaller offset:
// (500, 300) gives 100 + 100 = 200, still inside, and (502, 300) gives 101 + 100 = 201, outside.
// The last row has its centre at (50, 400), so R0 is 50 and a point 51 away is already flat.
TEST_P(FigureCases, Level)
{
    const Case& c = GetParam();
    EXPECT_EQ(_GetFigureLevel(c.x, c.y, c.cx, c.cy, c.rotation, c.figure), c.expected) << c.what;
}

// Centre (300, 200) gives R0 = 200.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, FigureCases,
    testing::Values(
        Case{"round crater at the centre", 300, 200, 300, 200, 0, 1, 0},
        Case{"star crater 1, q = 1", 310, 210, 300, 200, 0, 2, 2},
        Case{"star crater 1, quotient -1 wraps to 65535", 290, 210, 300, 200, 0, 2, -3},
        Case{"conical deep at distance 250", 550, 200, 300, 200, 0, 10, 100},
        Case{"conical deep at distance 45", 345, 200, 300, 200, 0, 10, 22},
        Case{"conical deep at exactly 200", 500, 200, 300, 200, 0, 10, 100},
        Case{"pyramids sunk at (60, 60)", 60, 60, 300, 200, 0, 11, -30},
        Case{"pyramids raised at (180, 60)", 180, 60, 7, 900, 0, 11, 30},
        Case{"pyramids sunk at (180, 180)", 180, 180, -50, 3, 0, 11, -30},
        Case{"spiral deep right of the centre", 301, 200, 300, 200, 0, 14, 0},
        Case{"spiral deep left of the centre (theta = pi)", 299, 200, 300, 200, 0, 14, 25},
        Case{"spiral deep rotated by 90 degrees (a = 1.575)", 301, 200, 300, 200, 90, 14, 12},
        Case{"wind mill 1 at exactly R0", 500, 200, 300, 200, 0, 16, 1},
        Case{"wind mill 1 beyond R0", 501, 200, 300, 200, 0, 16, 0},
        Case{"wind mill 2 at exactly R0", 500, 200, 300, 200, 0, 17, 5},
        Case{"wind mill 2 beyond R0", 501, 200, 300, 200, 0, 17, 0},
        Case{"spiral lanes 1 at exactly R0 (n = 4)", 500, 200, 300, 200, 0, 20, 9},
        Case{"spiral lanes 1 beyond R0", 501, 200, 300, 200, 0, 20, 0},
        Case{"spiral lanes 2 with M = R0", 500, 350, 300, 200, 0, 21, 10},
        Case{"spiral lanes 2 with M beyond R0", 501, 350, 300, 200, 0, 21, 0},
        Case{"spiral lanes 3 with m = R0", 600, 400, 300, 200, 0, 22, 10},
        Case{"spiral lanes 3 with m beyond R0", 600, 401, 300, 200, 0, 22, 0},
        Case{"spiral lanes 4 with M/2 + m = R0", 500, 300, 300, 200, 0, 23, 10},
        Case{"spiral lanes 4 beyond R0", 502, 300, 300, 200, 0, 23, 0},
        Case{"spiral lanes 1 inner ring right (n = 0)", 310, 200, 300, 200, 0, 20, -3},
        Case{"spiral lanes 1 inner ring left (n = 0)", 290, 200, 300, 200, 0, 20, 6},
        Case{"spiral lanes 3 inner ring right (n = 0)", 400, 210, 300, 200, 0, 22, -2},
        Case{"R0 uses the nearer edge: centre (50, 400)", 101, 400, 50, 400, 0, 16, 0}),
    [](const testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

// Offsets of at most 30 on each axis keep all four figures in their innermost ring. Straight right
// of the centre theta is 0 and the level -3; straight left it is pi, and 6.42 is cut to 6.
TEST(FigureLevel, InnerRingsFollowTheShortFormula)
{
    // n = 0, sigma = +1: T((theta + a - 1) * 3)
    for (int figure = 20; figure <= 23; ++figure)
        for (int dx = -30; dx <= 30; dx += 3)
            for (int dy = -30; dy <= 30; dy += 5) {
                // The centre has no direction, so the angle formula is not applied to it.
                if (dx == 0 && dy == 0)
                    continue;
                double theta = std::atan2(dy, dx);
                EXPECT_EQ(level(300 + dx, 200 + dy, 300, 200, figure), static_cast<int>((theta - 1) * 3))
                    << figure << " " << dx << "," << dy;
            }
}

// The cast cuts towards zero, so the levels are symmetric: at 20 degrees 6 * sin(120 degrees) =
// 5.196 gives 5, and at -20 degrees it gives -5. The steps of 13 and 7 never land on an offset of
// 0, so the centre needs no exception.
TEST(FigureLevel, LobesFollowTheSineOfSixTimesTheAngle)
{
    for (int dx = -400; dx <= 400; dx += 13)
        for (int dy = -300; dy <= 300; dy += 7) {
            double theta = std::atan2(dy, dx), r = std::hypot(dx, dy);
            EXPECT_EQ(level(500 + dx, 400 + dy, 500, 400, 18), static_cast<int>(6 * std::sin(6 * theta)));
            EXPECT_EQ(level(500 + dx, 400 + dy, 500, 400, 19),
                      static_cast<int>(5 * std::sin(0.07 * r) + 3 * std::sin(6 * theta)));
        }
}

// Only figures whose rim is a circle belong here. Figure 22 goes by the smaller offset and still
// has level 10 at (600, 400), about 361 from the centre.
TEST(FigureLevel, DiscFiguresAreFlatOutsideR0)
{
    const int cx = 300, cy = 200; // R0 = 200
    for (int figure : {16, 17, 20})
        for (int x = 0; x < 700; x += 3)
            for (int y = 0; y < 500; y += 3) {
                double r = std::hypot(x - cx, y - cy);
                if (r > 200) {
                    ASSERT_EQ(level(x, y, cx, cy, figure), 0) << figure << " " << x << "," << y;
                }
            }
}

// The renderer's row sampler must give the plain formula's levels, pixel for pixel.
void expect_rows_equal(int width, int height, int cx, int cy, int rotation, int figure)
{
    // One sampler serves the whole picture, so anything it keeps from one row to the next is
    // tested too. A mismatch leaves only this function; the caller's loop goes on with its next
    // case.
    tizmo::FigureRows rows(width, height, cx, cy, rotation, figure);
    std::vector<int> got(width);
    for (int y = 0; y < height; ++y) {
        // Writes one level per column, so the buffer must hold width values.
        rows.row(y, got.data());
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(got[x], _GetFigureLevel(x, y, cx, cy, rotation, figure))
                << "figure " << figure << " at " << x << "," << y << " in " << width << "x" << height;
    }
}

// The centre lies 50 pixels right of the middle, so the left and right halves are not mirror
// images.
TEST(FigureRows, WholePicturesEqualThePlainFormula)
{
    for (int figure = 0; figure <= 23; ++figure)
        expect_rows_equal(1920, 1080, 1010, 540, 0, figure);
}

// Covers a single pixel, a picture 7 wide, centres outside the picture such as (-40, 900), and one
// rotated case.
TEST(FigureRows, OddSizesOffCentreAndRotated)
{
    struct Geometry {
        int w, h, cx, cy, rotation;
    } geometries[] = {
        {641, 479, 370, 239, 0}, {1, 1, 50, 0, 0}, {7, 300, 53, 150, 0}, {500, 80, -40, 900, 0},
        {333, 222, 10, 5, 0},    {300, 200, 200, 100, 45},
    };
    for (const auto& g : geometries)
        for (int figure = 0; figure <= 23; ++figure)
            expect_rows_equal(g.w, g.h, g.cx, g.cy, g.rotation, figure);
}

TEST(FigureRows, ExtremeArgumentsYieldTheFormulasLevel)
{
    // Wrapping centres and huge rotations neither trap nor overflow (the sanitized build
    // checks that), and the sampler's shortcuts still give the plain formula's levels.
    const int values[] = {INT_MIN, INT_MIN + 1, -1, 0, 1, INT_MAX - 1, INT_MAX};
    // The pictures are only 2 by 2 because the combinations multiply: 24 figures, 49 centres and 3
    // rotations make 3528 of them.
    for (int figure = 0; figure <= 23; ++figure)
        for (int cx : values)
            for (int cy : values)
                for (int rotation : {INT_MIN, 0, INT_MAX})
                    expect_rows_equal(2, 2, cx, cy, rotation, figure);
}

// A row must depend on y alone, not on the calls before it. Rows 59 and 61 lie equally far from
// the centre row 60, but the sine of the angle in figure 19 changes sign between them, so reusing
// one for the other would show.
TEST(FigureRows, RowsAskedInAnyOrderAndTwice)
{
    const int w = 200, h = 120, cx = 150, cy = 60;
    tizmo::FigureRows rows(w, h, cx, cy, 0, 19);
    std::vector<int> got(w);
    // The inner loop's initializer fetches the row once, before the four columns are compared;
    // column 150 is the centre's.
    for (int y : {100, 20, 20, 59, 61, 60, 100, 0})
        for (rows.row(y, got.data()); int x : {0, 77, 150, 199})
            ASSERT_EQ(got[x], _GetFigureLevel(x, y, cx, cy, 0, 19)) << y;
}

} // namespace
