/*
 * Carries the picture between neighbouring savers over UDP. SetupHandoff opens the socket and
 * names the neighbours, whose addresses CNeighbour looks up in the background; SendHandoff offers
 * the picture at an edge, and SendParting leaves a last message. Incoming datagrams reach
 * OnReceive through the loop's watch, which either marks the picture as away or places it and
 * acknowledges. g_pSocket, the two neighbour names and g_bAway are the state these functions
 * share.
 */
#include "net/HandoffSocket.h"

#include "app/Globals.h"
#include "player/PlayerWnd.h"

#include "platform/time.h"

#include <cstdio>

namespace reelix {

void CNeighbour::Set(std::string strName, uint16_t nPort)
{
    m_strName = std::move(strName);
    m_nPort = nPort;
    // Makes an answer still due for the old name stale. It must precede Address(), which captures
    // the new number for its own lookup.
    ++m_nName;
    m_address = platform::parse_ipv4(m_strName, m_nPort);
    m_bLookingUp = false;
    m_nFailedAt.reset();
    m_bReported = false;
    Address();
}

std::optional<platform::SocketAddress> CNeighbour::Address()
{
    // A known address is kept until the next Set, so a resolved name is not looked up again.
    if (m_address || m_strName.empty() || m_bLookingUp)
        return m_address;
    if (m_nFailedAt && platform::tick_count() - *m_nFailedAt < kRetryMs)
        return std::nullopt;
    // Set before resolve so that clearing it is left to OnAnswer; while it is set, further calls
    // start no second lookup.
    m_bLookingUp = true;
    m_resolver.resolve(m_strName, m_nPort,
                       [this, nName = m_nName](std::optional<platform::SocketAddress> address,
                                               const std::string& error) { OnAnswer(nName, address, error); });
    return std::nullopt;
}

void CNeighbour::OnAnswer(unsigned nName, std::optional<platform::SocketAddress> address, const std::string& error)
{
    // Returns before touching any state, because m_bLookingUp may by now belong to the lookup for
    // the new name.
    if (nName != m_nName)
        return;
    m_bLookingUp = false;
    if (address) {
        m_address = address;
        return;
    }
    // Starts the waiting time that Address() checks before it tries again.
    m_nFailedAt = platform::tick_count();
    if (!m_bReported) {
        std::fprintf(stderr, "reelix: neighbour \"%s\" does not resolve (%s); trying again later\n",
                     m_strName.c_str(), error.c_str());
        m_bReported = true;
    }
}

std::unique_ptr<CHandoffSocket> CHandoffSocket::Create(platform::Loop& loop, CPlayerWnd* pWnd, uint16_t nPort,
                                                       uint16_t nPeerPort, std::string* pError,
                                                       platform::Resolver::Lookup lookup)
{
    auto socket = platform::UdpSocket::open(nPort, pError);
    if (!socket)
        return nullptr;
    // Plain new because the constructor is private and std::make_unique could not reach it.
    return std::unique_ptr<CHandoffSocket>(
        new CHandoffSocket(loop, pWnd, std::move(socket), nPeerPort, std::move(lookup)));
}

CHandoffSocket::CHandoffSocket(platform::Loop& loop, CPlayerWnd* pWnd, std::unique_ptr<platform::UdpSocket> socket,
                               uint16_t nPeerPort, platform::Resolver::Lookup lookup)
    : m_loop(loop)
    , m_pWnd(pWnd)
    , m_socket(std::move(socket))
    , m_nPeerPort(nPeerPort)
    , m_resolver(loop, std::move(lookup))
{
    // Registered last, when the socket and the neighbours that OnReceive uses exist. The callback
    // holds this, so the watch must not outlive the object.
    m_watch = m_loop.watch_readable(m_socket->fd(), [this] { OnReceive(); });
}

CHandoffSocket::~CHandoffSocket()
{
    // Runs before the members are destroyed, while the socket's descriptor is still open.
    m_loop.unwatch(m_watch);
}

void CHandoffSocket::SetNeighbours(const std::string& strLeft, const std::string& strRight)
{
    m_left.Set(strLeft, m_nPeerPort);
    m_right.Set(strRight, m_nPeerPort);
}

void CHandoffSocket::Send(CNeighbour& neighbour, const CHandoffMessage& message)
{
    if (auto address = neighbour.Address())
        m_tookFrom.erase(address->address);
    SendIfKnown(neighbour, message);
}

void CHandoffSocket::SendIfKnown(const CNeighbour& neighbour, const CHandoffMessage& message)
{
    // Without an address the message is dropped, not queued.
    if (const auto& address = neighbour.Known()) {
        auto bytes = EncodeMessage(message);
        m_socket->send_to(*address, bytes); // the result is of no interest: the picture bounces anyway
    }
}

bool CHandoffSocket::FromNeighbour(const platform::SocketAddress& from)
{
    // Both are asked before comparing, so a failed lookup on either side is retried when due. The
    // sender's port plays no part in the match.
    auto left = m_left.Address();
    auto right = m_right.Address();
    return (left && left->address == from.address) || (right && right->address == from.address);
}

void CHandoffSocket::OnReceive()
{
    // A bounded number per wake-up, so that a flood cannot hold the loop.
    for (int i = 0; i < 64; ++i) {
        uint8_t buffer[kMessageBytes];
        platform::SocketAddress from;
        auto length = m_socket->receive_from(buffer, &from);
        // No length means there is nothing more to read now, so the wake-up ends.
        if (!length)
            return;
        if (*length != kMessageBytes || !FromNeighbour(from))
            continue;
        auto message = DecodeMessage(buffer);
        if (!message || !m_pWnd)
            continue;
        CPlayerMotion& motion = m_pWnd->MotionForArrival(message->nKind);
        CArrival arrival = ReceiveMessage(*message, motion.m_nMaxX, motion.m_nMaxY);
        switch (arrival.action) {
        case CArrival::EAction::Away:
            // When offers cross, Send removes the neighbour from the set, its own offer puts it
            // back, and its acknowledgement of ours then finds it here and is ignored.
            if (!m_tookFrom.contains(from.address))
                g_bAway = true;
            break;
        case CArrival::EAction::Enter: {
            g_bAway = false;
            m_tookFrom.insert(from.address);
            motion.m_x = arrival.x;
            motion.m_y = arrival.y;
            motion.m_nHeading = arrival.nHeading;
            auto bytes = EncodeMessage(arrival.reply);
            // Goes to the port the offer came from, not to m_nPeerPort.
            m_socket->send_to(from, bytes);
            break;
        }
        case CArrival::EAction::None:
            break;
        }
    }
}

void SetupHandoff(platform::Loop& loop, CPlayerWnd& wnd, const std::string& strLeft, const std::string& strRight,
                  uint16_t nPort, uint16_t nPeerPort, platform::Resolver::Lookup lookup)
{
    std::string error;
    g_pSocket = CHandoffSocket::Create(loop, &wnd, nPort, nPeerPort, &error, std::move(lookup));
    if (!g_pSocket) {
        // Without a configured neighbour the missing socket makes no difference, so nothing is
        // printed.
        if (!strLeft.empty() || !strRight.empty())
            std::fprintf(stderr, "reelix: no network hand-off (%s); running alone\n", error.c_str());
        return;
    }
    g_strLeft = strLeft;
    g_strRight = strRight;
    g_pSocket->SetNeighbours(strLeft, strRight);
}

void SendHandoff(EEdge edge, const CPlayerMotion& motion)
{
    if (!g_pSocket)
        return;
    // Any edge other than Left counts as right, so callers must pass just those two.
    const bool bLeft = edge == EEdge::Left;
    if ((bLeft ? g_strLeft : g_strRight).empty())
        return;
    // The kind names the receiver's edge: leaving at our left means entering at the neighbour's
    // right.
    CHandoffMessage message = MakeHandoff(bLeft ? kKindEnterRight : kKindEnterLeft, motion.m_y, motion.m_nMaxY,
                                          motion.m_nHeading);
    g_pSocket->Send(bLeft ? g_pSocket->Left() : g_pSocket->Right(), message);
}

void SendParting()
{
    // While the picture is away there is nothing to pass on.
    if (!g_pSocket || (g_strLeft.empty() && g_strRight.empty()) || g_bAway)
        return;
    // The left neighbour has precedence by name alone: if it is configured but not yet resolved,
    // nothing is sent and the right one is not tried.
    if (!g_strLeft.empty())
        g_pSocket->SendIfKnown(g_pSocket->Left(), MakeParting(true));
    else
        g_pSocket->SendIfKnown(g_pSocket->Right(), MakeParting(false));
}

} // namespace reelix
