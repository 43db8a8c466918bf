#include "compositor/RectList.h"

#include <gtest/gtest.h>

#include <vector>

using kvsave::CRectList;
using kvsave::Rect;

namespace {

std::vector<Rect> Items(const CRectList& list)
{
    return {list.begin(), list.end()};
}

} // namespace

TEST(RectList, AddDirtyGrowsTheHeadOnlyWhenItOverlaps)
{
    CRectList list;
    list.AddDirty({0, 0, 10, 10});
    list.AddDirty({5, 5, 15, 15});  // overlaps the head: merged
    list.AddDirty({15, 0, 20, 5});  // touches the head at x = 15: kept apart, in front
    EXPECT_EQ(Items(list), (std::vector<Rect>{{15, 0, 20, 5}, {0, 0, 15, 15}}));
}

TEST(RectList, AddDirtyTestsTheHeadOnly)
{
    CRectList list;
    list.AddDirty({0, 0, 10, 10});
    list.AddDirty({100, 100, 110, 110});
    list.AddDirty({2, 2, 4, 4}); // inside the second rectangle, but the head is another one
    EXPECT_EQ(list.GetCount(), 3u);
    list.Consolidate();
    EXPECT_EQ(Items(list), (std::vector<Rect>{{0, 0, 10, 10}, {100, 100, 110, 110}}));
}

TEST(RectList, AddDirtyDropsEmptyRectangles)
{
    CRectList list;
    list.AddDirty({5, 5, 5, 20});
    EXPECT_TRUE(list.IsEmpty());
}

TEST(RectList, ConsolidateKeepsTouchingRectanglesApart)
{
    CRectList list;
    list.AddDirty({0, 0, 10, 10});
    list.AddDirty({10, 0, 20, 10}); // shares the edge x = 10
    list.AddDirty({0, 10, 10, 20}); // shares the edge y = 10 with the first
    list.Consolidate();
    EXPECT_EQ(list.GetCount(), 3u);
}

TEST(RectList, ConsolidateStartsOverAfterEachMerge)
{
    // A and C do not overlap, nor do A and B; only the union of B and C reaches A. A
    // merge that did not go back to the head would leave two rectangles.
    const Rect a{0, 0, 10, 10}, b{12, 0, 30, 12}, c{0, 11, 20, 20};
    CRectList list;
    list.AddDirty(b);
    list.AddDirty(a);
    list.AddDirty(c); // list: c, a, b
    list.Consolidate();
    EXPECT_EQ(Items(list), (std::vector<Rect>{{0, 0, 30, 20}}));
}
