#include "platform/process.h"
#include "platform/rand15.h"
#include "platform/time.h"

#include <gtest/gtest.h>

#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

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

// Limited as taskset limits it, the process counts only the CPUs it may use.
TEST(Process, UsableCpusFollowTheAffinity)
{
    const int all = usable_cpus();
    ASSERT_GE(all, 1);
    for (int want : {1, 2}) {
        if (want > all)
            continue;
#ifdef _WIN32
        DWORD_PTR process = 0, system = 0;
        ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
        DWORD_PTR limited = 0;
        for (DWORD_PTR bit = 1, n = 0; bit && n < DWORD_PTR(want); bit <<= 1)
            if (process & bit) {
                limited |= bit;
                ++n;
            }
        ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), limited));
        EXPECT_EQ(usable_cpus(), want);
        SetProcessAffinityMask(GetCurrentProcess(), process);
#else
        // On its own thread, so the test's other threads keep every CPU.
        std::thread([&] {
            cpu_set_t set;
            CPU_ZERO(&set);
            ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
            cpu_set_t limited;
            CPU_ZERO(&limited);
            for (int cpu = 0, n = 0; cpu < CPU_SETSIZE && n < want; ++cpu)
                if (CPU_ISSET(cpu, &set)) {
                    CPU_SET(cpu, &limited);
                    ++n;
                }
            ASSERT_EQ(sched_setaffinity(0, sizeof limited, &limited), 0);
            EXPECT_EQ(usable_cpus(), want);
        }).join();
#endif
    }
    EXPECT_EQ(usable_cpus(), all);
}
