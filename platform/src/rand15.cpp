/*
 * Hands out pseudo-random numbers from one process-wide generator and makes seeds for it. srand15
 * and rand15 share that generator under one mutex, so all threads draw from a single sequence.
 * fresh_seed only returns a seed; the caller must pass it to srand15 for it to take effect.
 */
#include "platform/rand15.h"

#include "platform/process.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace platform {

namespace {
std::mutex g_mutex;
Rand15 g_rand;

uint64_t splitmix64(uint64_t x)
{
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}
}

uint32_t mix_seed(uint64_t clock_ns, uint32_t process_id)
{
    uint64_t h = splitmix64(splitmix64(clock_ns) ^ process_id);
    return static_cast<uint32_t>(h ^ (h >> 32));
}

uint32_t fresh_seed()
{
    using namespace std::chrono;
    // The wall clock differs between boots, the steady clock has the finer steps; the
    // counter parts two calls within one clock step.
    static std::atomic<uint64_t> calls {0};
    uint64_t wall = static_cast<uint64_t>(duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count());
    uint64_t steady = static_cast<uint64_t>(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
    // The rotation by 21 moves the steady clock's fast-changing low bits away from the wall
    // clock's, so the XOR does not cancel them when both advance together.
    uint64_t clock = wall ^ (steady << 21 | steady >> 43) ^ splitmix64(calls.fetch_add(1));
    return mix_seed(clock, process_id());
}

void srand15(uint32_t seed)
{
    std::lock_guard lock(g_mutex);
    g_rand.seed(seed);
}

int rand15()
{
    std::lock_guard lock(g_mutex);
    return g_rand.next();
}

} // namespace platform
