/*
 * Moves a picture eight pixels a step along its heading, turns it back at the screen edges and
 * works out which parts of its old place must be blackened. Start has to set the limits before
 * Step is called. Step saves the last drawn place before changing it, and TrailStrips then
 * compares the two places.
 */
#include "player/Motion.h"

#include "anim/Animation.h"
#include "net/HandoffMessage.h"

#include <algorithm>
#include <cmath>

namespace reelix {

CPlayerMotion::CPlayerMotion(const Rand& rand)
{
    m_nHeading = rand() % 360;
}

void CPlayerMotion::Start(int nScreenWidth, int nScreenHeight, int nDisplayWidth, int nDisplayHeight)
{
    m_nMaxX = nScreenWidth - nDisplayWidth;
    m_nMaxY = nScreenHeight - nDisplayHeight;
    m_nDrawX = m_nMaxX / 2;
    m_nDrawY = m_nMaxY / 2;
    m_x = m_nDrawX;
    m_y = m_nDrawY;
    m_nPrevX = -1;
    m_bDrawn = true;
    m_bPrevDrawn = false;
    m_bMirrored = false;
}

void CPlayerMotion::Step(const CStepRules& rules, const Rand& rand, const EdgeHook& edge)
{
    m_nPrevX = m_nDrawX;
    m_nPrevY = m_nDrawY;
    m_bPrevDrawn = m_bDrawn;
    if (rules.bAway) {
        // Only the drawn state changes here: m_x, m_y, heading and frame stay, so the picture
        // resumes from the same place once bAway is cleared.
        m_nDrawX = -1;
        m_bDrawn = false;
        return;
    }

    AdvanceFrame(m_nFrame, m_bForward, rules.nFrames, rules.bPingPong);

    m_nHeading += m_nTurn;
    if (!rules.bBouncing) {
        m_nTurn += rand() % 3 - 1;
        // Past 5 either way a second draw is made, and an odd one pulls the turn back by 1, so
        // wide turns tend to ease off.
        if (m_nTurn > 5 && (rand() & 1))
            m_nTurn -= 1;
        if (m_nTurn < -5 && (rand() & 1))
            m_nTurn += 1;
        m_nTurn = std::clamp(m_nTurn, -10, 10);
    }

    // 0.01745, a little short of pi / 180: every copy on the network steps by the same
    // amount, so a picture handed on keeps the path its neighbour gave it.
    m_x += std::cos(m_nHeading * 0.01745) * 8.0;
    m_y += std::sin(m_nHeading * 0.01745) * 8.0;

    if (m_x < 0) {
        if (edge)
            edge(EEdge::Left);
        m_x = 0;
        m_nTurn = 0;
        // Heading 160 with a draw of 3 gives 3 - 160 + 170 = 13. With a negative m_nMaxX, the x =
        // 0 set above also trips the right-edge test below.
        m_nHeading = rand() % 20 - m_nHeading + 170;
    }
    if (m_x > m_nMaxX) {
        if (edge)
            edge(EEdge::Right);
        m_x = m_nMaxX;
        m_nTurn = 0;
        m_nHeading = rand() % 20 - m_nHeading + 170;
    }
    if (m_y < 0) {
        m_y = 0;
        m_nTurn = 0;
        m_nHeading = 10 - rand() % 20 - m_nHeading;
    }
    if (m_y > m_nMaxY) {
        m_y = m_nMaxY;
        m_nTurn = 0;
        m_nHeading = 10 - rand() % 20 - m_nHeading;
    }

    m_nDrawX = int(m_x);
    m_nDrawY = int(m_y);
    m_bDrawn = true;
    m_nHeading = NormaliseHeading(m_nHeading);
    m_bMirrored = rules.bAutoReverse && (m_nHeading > 90 || m_nHeading < -90);
}

int TrailStrips(const CPlayerMotion& motion, int w, int h, RECT out[4])
{
    const int nPrevX = motion.m_nPrevX, nPrevY = motion.m_nPrevY;
    const int nDrawX = motion.m_nDrawX, nDrawY = motion.m_nDrawY;
    if (!motion.m_bPrevDrawn || (motion.m_bDrawn && nDrawX == nPrevX && nDrawY == nPrevY))
        return 0;
    if (!motion.m_bDrawn) {
        out[0] = {nPrevX - 10, nPrevY - 10, nPrevX + w + 10, nPrevY + h + 10};
        return 1;
    }
    int n = 0;
    // Opposite directions exclude each other, so at most two strips are written; on a diagonal
    // move they overlap at one corner.
    if (nPrevX < nDrawX)
        out[n++] = {nPrevX, nPrevY, nDrawX, nPrevY + h};
    if (nPrevX > nDrawX)
        out[n++] = {nDrawX + w, nPrevY, nPrevX + w, nPrevY + h};
    if (nDrawY > nPrevY)
        out[n++] = {nPrevX, nPrevY, nPrevX + w, nDrawY};
    if (nDrawY < nPrevY)
        out[n++] = {nPrevX, nDrawY + h, nPrevX + w, nPrevY + h};
    return n;
}

} // namespace reelix
