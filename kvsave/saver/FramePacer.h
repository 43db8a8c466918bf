#pragma once
// The pacing rule of the full-screen timer: a 20 ms event makes a frame only when more than
// 100 - speed ms have passed since the last one (speed 100: every event; 1: every fifth).

#include <cstdint>

namespace kvsave {

class FramePacer {
public:
    explicit FramePacer(int speed) : m_speed(speed) {}

    // now: the 32-bit millisecond tick count. The elapsed time is taken as an unsigned
    // difference, so the rule keeps working when the count wraps.
    bool Due(uint32_t now)
    {
        if (uint32_t(now - m_last) <= uint32_t(100 - m_speed))
            return false;
        m_last = now;
        return true;
    }

    int Speed() const { return m_speed; }

private:
    int m_speed;
    uint32_t m_last = 0;
};

} // namespace kvsave
