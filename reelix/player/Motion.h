#pragma once
// The picture's motion on the screen: position, heading, turn, edges and mirroring, and
// the frame order. No window in here, so every step can be checked on its own.

#include <functional>

namespace reelix {

// A GDI-style rectangle: right and bottom are excluded.
struct RECT {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const RECT&, const RECT&) = default;
};

// What a step reads of the program-wide settings and of the animation.
struct CStepRules {
    bool bAway = false;
    bool bBouncing = false;
    bool bAutoReverse = false;
    int nFrames = 1;
    bool bPingPong = false;
};

enum class EEdge { Left = 1, Right = 2 };

class CPlayerMotion {
public:
    // rand: values 0 ... 32767, as the C library's rand() gives them.
    using Rand = std::function<int()>;
    // Called at a left or right edge before the bounce, with the position and heading as
    // they are then (the hand-off reads them).
    using EdgeHook = std::function<void(EEdge)>;

    // Draws the initial heading.
    explicit CPlayerMotion(const Rand& rand);

    // Centres the picture for a screen of this size and a picture of this display size.
    void Start(int nScreenWidth, int nScreenHeight, int nDisplayWidth, int nDisplayHeight);

    void Step(const CStepRules& rules, const Rand& rand, const EdgeHook& edge = {});

    int m_nMaxX = 0, m_nMaxY = 0;
    double m_x = 0, m_y = 0;
    int m_nHeading = 0;
    bool m_bForward = true;
    int m_nDrawX = -1, m_nDrawY = -1;
    int m_nPrevX = -1, m_nPrevY = -1;
    // Whether the picture was drawn in this step and in the previous one. Kept apart from
    // the -1 in m_nDrawX because a picture larger than the screen sits at negative positions.
    bool m_bDrawn = false, m_bPrevDrawn = false;
    int m_nFrame = 0;
    int m_nTurn = 0;
    bool m_bMirrored = false;
};

// What to blacken after a step: the strips of the old rectangle that the new one leaves
// uncovered (at most four), or, when the picture went away, the old rectangle with a
// 10-pixel margin. Nothing when there was no old picture or it did not move. Returns how
// many rectangles were written into out.
int TrailStrips(const CPlayerMotion& motion, int w, int h, RECT out[4]);

} // namespace reelix
