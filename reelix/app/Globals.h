#pragma once
// The program-wide values the application, the player window and the socket share.
// Everything runs on the loop's one thread, so none of them is locked.

#include <memory>
#include <string>

namespace reelix {

class CHandoffSocket;

extern bool g_bBouncing;     // bouncing motion; false: wandering
extern bool g_bFast;         // step from the idle loop instead of a timer
extern bool g_bAutoReverse;  // mirror the picture while it travels left
extern bool g_bAway;         // a neighbour shows our picture now
extern std::unique_ptr<CHandoffSocket> g_pSocket; // null without network
extern std::string g_strLeft;  // neighbour host names, empty when not configured
extern std::string g_strRight;

// Back to the values at program start (the socket closed); for tests.
void ResetGlobals();

} // namespace reelix
