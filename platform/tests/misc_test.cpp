#include "platform/process.h"
#include "platform/rand15.h"
#include "platform/time.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

TEST(Rand15, ClassicSequence)
{
    // The first values of the classic generator seeded with 1.
    Rand15 r(1);
    EXPECT_EQ(r.next(), 41);
    EXPECT_EQ(r.next(), 18467);
    EXPECT_EQ(r.next(), 6334);
    srand15(1);
    EXPECT_EQ(rand15(), 41);
}

// Copies started in the same instant differ only in their process ids, and ids and clock
// readings come in neighbours: each pair must start the generator on another sequence.
TEST(Rand15, FreshSeedsPartNeighbours)
{
    auto opening = [](uint32_t seed) {
        Rand15 r(seed);
        std::vector<int> values;
        for (int i = 0; i < 4; ++i)
            values.push_back(r.next());
        return values;
    };
    const uint64_t now = 1798000000ull * 1000000000ull;
    struct Case {
        uint64_t clock_a;
        uint32_t pid_a;
        uint64_t clock_b;
        uint32_t pid_b;
    };
    for (const Case& c : {Case {now, 4000, now, 4001}, Case {now, 4000, now + 1, 4000},
                          Case {now, 4000, now + 1000000000ull, 4000}, Case {now, 1u << 31, now, 0},
                          Case {0, 1, 0, 2}}) {
        EXPECT_NE(opening(mix_seed(c.clock_a, c.pid_a)), opening(mix_seed(c.clock_b, c.pid_b)))
            << c.clock_a << "/" << c.pid_a << " vs " << c.clock_b << "/" << c.pid_b;
    }
    EXPECT_NE(fresh_seed(), fresh_seed());
    EXPECT_GT(process_id(), 0u);
}

TEST(Time, TicksAndSystemTime)
{
    uint32_t a = tick_count();
    SystemTime t = system_time();
    EXPECT_GE(t.year, 2024);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
    EXPECT_LT(t.milliseconds, 1000);
    EXPECT_LT(uint32_t(tick_count() - a), 1000u);
    EXPECT_GT(seconds_now(), 1700000000);
}

TEST(Process, SelfPath)
{
    EXPECT_EQ(self_executable_path().filename(), "platform_base_test");
}
