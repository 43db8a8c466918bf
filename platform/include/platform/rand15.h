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

// A seed for a run that was given none: a high-resolution clock mixed with the process
// id, so copies started together (XScreenSaver starts one per monitor) draw differently.
// Every call gives another seed.
uint32_t fresh_seed();
// The mixing of fresh_seed: every input bit reaches every output bit, so neighbouring
// clock values or process ids give unrelated sequences of the generator.
uint32_t mix_seed(uint64_t clock_ns, uint32_t process_id);

// One process-wide generator standing in for srand()/rand().
void srand15(uint32_t seed);
int rand15();

} // namespace platform
