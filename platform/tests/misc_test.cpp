/*
 * Checks the random generator, the clocks and the executable's path against fixed values or wide
 * bounds.
 */
#include "platform/process.h"
#include "platform/rand15.h"
#include "platform/time.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Rand15, ClassicSequence)
{
    // The first values of the classic generator seeded with 1.
    Rand15 r(1);
    EXPECT_EQ(r.next(), 41);
    EXPECT_EQ(r.next(), 18467);
    EXPECT_EQ(r.next(), 6334);
    // The free functions must start the same sequence from the same seed.
    srand15(1);
    EXPECT_EQ(rand15(), 41);
}

TEST(Time, TicksAndSystemTime)
{
    uint32_t a = tick_count();
    SystemTime t = system_time();
    EXPECT_GE(t.year, 2024);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
    EXPECT_LT(t.milliseconds, 1000);
    // Unsigned 32-bit subtraction stays right even if the counter wraps between the readings.
    EXPECT_LT(uint32_t(tick_count() - a), 1000u);
    EXPECT_GT(seconds_now(), 1700000000);
}

TEST(Process, SelfPath)
{
    EXPECT_EQ(self_executable_path().filename(), "platform_base_test");
}
