#pragma once

#include <cstdint>

namespace platform {

// The classic 15-bit linear congruential generator (values 0..32767), so that a seed
// gives the same pictures on every machine and C library.
class Rand15 {
public:
    static constexpr int max = 32767;

    explicit Rand15(uint32_t seed = 1) : m_state(seed) {}
    void seed(uint32_t seed) { m_state = seed; }
    int next()
    {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int>((m_state >> 16) & 0x7fff);
    }

private:
    uint32_t m_state;
};

// One process-wide generator standing in for srand()/rand().
void srand15(uint32_t seed);
int rand15();

} // namespace platform
