#pragma once
// The player's pseudo-random generator: 15-bit values 0 to 32767, the classic linear
// congruential one, so a seed gives the same motion everywhere.

namespace kvsave {

void KvSrand(unsigned seed);
int KvRand();

} // namespace kvsave
