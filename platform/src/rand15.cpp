/*
 * Guards one process-wide Rand15 with a mutex, so that threads share a single sequence.
 */
#include "platform/rand15.h"

#include <mutex>

namespace platform {

namespace {
std::mutex g_mutex;
Rand15 g_rand;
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
