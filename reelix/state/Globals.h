#pragma once
// The program-wide values the application, the player window and the socket share. The
// application owns the one CGlobals and hands it to the others; it sits below them all,
// so that none of them includes another for it. Everything runs on the loop's one
// thread, so none of them is locked. The members keep their g_ names: they are the
// program's globals, only gathered.

#include <memory>
#include <string>

namespace reelix {

class CHandoffSocket;

// Whoever destroys one includes net/HandoffSocket.h.
struct CGlobals {
    bool g_bBouncing = false;    // bouncing motion; false: wandering
    bool g_bFast = false;        // step from the idle loop instead of a timer
    bool g_bAutoReverse = false; // mirror the picture while it travels left
    bool g_bAway = false;        // a neighbour shows our picture now
    std::unique_ptr<CHandoffSocket> g_pSocket; // null without network
    std::string g_strLeft;       // neighbour host names, empty when not configured
    std::string g_strRight;
};

} // namespace reelix
