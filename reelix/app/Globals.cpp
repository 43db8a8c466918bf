/*
 * Defines the shared state and its reset; the socket's header is included because destroying the
 * unique_ptr needs the complete CHandoffSocket type.
 */
#include "app/Globals.h"

#include "net/HandoffSocket.h"

namespace reelix {

bool g_bBouncing = false;
bool g_bFast = false;
bool g_bAutoReverse = false;
bool g_bAway = false;
std::unique_ptr<CHandoffSocket> g_pSocket;
std::string g_strLeft;
std::string g_strRight;

void ResetGlobals()
{
    g_bBouncing = g_bFast = g_bAutoReverse = g_bAway = false;
    g_pSocket.reset();
    g_strLeft.clear();
    g_strRight.clear();
}

} // namespace reelix
