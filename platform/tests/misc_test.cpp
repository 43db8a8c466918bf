#include "platform/process.h"
#include "platform/rand15.h"
#include "platform/time.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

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
    // The free functions must start the same sequence from the same seed.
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
    // Unsigned 32-bit subtraction stays right even if the counter wraps between the readings.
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
