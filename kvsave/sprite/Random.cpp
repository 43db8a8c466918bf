/*
 * Steps one shared seed with wrapping unsigned arithmetic and returns its bits 16 to 30.
 */
#include "sprite/Random.h"

namespace kvsave {

namespace {
unsigned g_seed = 1;
}

void KvSrand(unsigned seed)
{
    g_seed = seed;
}

int KvRand()
{
    g_seed = g_seed * 214013u + 2531011u;
    return int((g_seed >> 16) & 0x7FFF);
}

} // namespace kvsave
