/*
 * Connects the router to the outside: one copy, the holder, has the UDP port and the local
 * listener, and the others reach it over a link. Attach settles which role a copy takes and runs
 * again when the link closes. Messages come in through OnReceive, OnMemberPackets or the holder's
 * own Send, pass m_router and go out through Deliver to the network, a member or the holder's
 * view. A copy gives up its picture when an acknowledgement sets g_bAway, so a lost offer leaves
 * the picture where it is.
 */
#include "net/HandoffSocket.h"

#include "platform/time.h"

#include <cstdio>

namespace reelix {

void CNeighbour::Set(std::string strName, uint16_t nPort)
{
    m_strName = std::move(strName);
    m_nPort = nPort;
    // With a new number, OnAnswer ignores the answer to a lookup still running for the earlier
    // name.
    ++m_nName;
    m_address = platform::parse_ipv4(m_strName, m_nPort);
    m_bLookingUp = false;
    m_nFailedAt.reset();
    m_bReported = false;
    // Starts a lookup now if one is needed, so that the address may be there by the first offer.
    Address();
}

std::optional<platform::SocketAddress> CNeighbour::Address()
{
    // An address once found is kept until Set. While a lookup runs the caller gets nothing, and no
    // second one starts.
    if (m_address || m_strName.empty() || m_bLookingUp)
        return m_address;
    // No timer drives the retry: the first call after kRetryMs has passed starts the next lookup.
    if (m_nFailedAt && platform::tick_count() - *m_nFailedAt < kRetryMs)
        return std::nullopt;
    m_bLookingUp = true;
    m_resolver.resolve(m_strName, m_nPort,
                       [this, nName = m_nName](std::optional<platform::SocketAddress> address,
                                               const std::string& error) { OnAnswer(nName, address, error); });
    return std::nullopt;
}

void CNeighbour::OnAnswer(unsigned nName, std::optional<platform::SocketAddress> address, const std::string& error)
{
    if (nName != m_nName)
        return;
    m_bLookingUp = false;
    if (address) {
        m_address = address;
        return;
    }
    m_nFailedAt = platform::tick_count();
    // One report for a name: Set clears the flag, further failures do not.
    if (!m_bReported) {
        std::fprintf(stderr, "reelix: neighbour \"%s\" does not resolve (%s); trying again later\n",
                     m_strName.c_str(), error.c_str());
        m_bReported = true;
    }
}

namespace {

constexpr auto kRetryJoin = std::chrono::milliseconds(100);
// At 100 ms between tries, 30 failures take about 3 seconds before a copy goes on alone.
constexpr int kAttachTries = 30;
constexpr size_t kMaxMembers = 64;
constexpr auto kRetryPort = std::chrono::milliseconds(1000);

bool SameHost(const std::optional<platform::SocketAddress>& neighbour, const platform::SocketAddress& from)
{
    // The port is not compared, so a neighbour may send from another one. A neighbour not yet
    // resolved matches no sender.
    return neighbour && neighbour->address == from.address;
}

} // namespace

CHandoffSocket::CHandoffSocket(platform::Loop& loop, CGlobals& globals, CHandoffView* pView, uint16_t nPort,
                               uint16_t nPeerPort, platform::Resolver::Lookup lookup)
    : m_loop(loop)
    , m_globals(globals)
    , m_pView(pView)
    , m_nPort(nPort)
    , m_nPeerPort(nPeerPort)
    , m_resolver(loop, std::move(lookup))
{
}

std::unique_ptr<CHandoffSocket> CHandoffSocket::Create(platform::Loop& loop, CGlobals& globals, CHandoffView* pView,
                                                       uint16_t nPort, uint16_t nPeerPort, std::string* pError,
                                                       platform::Resolver::Lookup lookup)
{
    std::unique_ptr<CHandoffSocket> socket(
        new CHandoffSocket(loop, globals, pView, nPort, nPeerPort, std::move(lookup)));
    // This holder opens no listener, so it has no members and routes just between itself and the
    // network.
    socket->m_bHolder = true;
    if (!socket->OpenPort(pError))
        return nullptr;
    return socket;
}

std::unique_ptr<CHandoffSocket> CHandoffSocket::Join(platform::Loop& loop, CGlobals& globals, CHandoffView* pView,
                                                     const std::string& strGroup, CPlace place,
                                                     const std::string& strLeft, const std::string& strRight,
                                                     uint16_t nPort, uint16_t nPeerPort, platform::Resolver::Lookup lookup)
{
    std::unique_ptr<CHandoffSocket> socket(
        new CHandoffSocket(loop, globals, pView, nPort, nPeerPort, std::move(lookup)));
    socket->m_strGroup = strGroup;
    socket->m_place = place;
    // Must come before Attach, because BecomeHolder reads which neighbours are configured.
    socket->SetNeighbours(strLeft, strRight);
    // This may leave just a retry timer behind, so the caller can get a socket that is not
    // attached yet.
    socket->Attach();
    return socket;
}

CHandoffSocket::~CHandoffSocket()
{
    // Timers and watches call back into this object, so each is cancelled before the thing it
    // belongs to goes.
    if (m_retry)
        m_loop.stop_timer(*m_retry);
    // The port first: a copy that sees this one go takes it over at once.
    if (m_udp)
        m_loop.unwatch(m_udpWatch);
    m_udp.reset();
    for (auto& [id, member] : m_members)
        m_loop.unwatch(member.watch);
    m_members.clear();
    if (m_listener)
        m_loop.unwatch(m_listenWatch);
    m_listener.reset();
    if (m_link)
        m_loop.unwatch(m_linkWatch);
}

void CHandoffSocket::Attach()
{
    // Attach and TryPort share m_retry: a copy uses it for joining until it is the holder, and for
    // the port after that.
    if (m_retry) {
        m_loop.stop_timer(*m_retry);
        m_retry.reset();
    }
    // Taking the name comes before connecting to it: success makes this copy the holder, otherwise
    // it looks for one that listens.
    if (auto listener = platform::LocalListener::open(m_strGroup, nullptr)) {
        BecomeHolder(std::move(listener));
        return;
    }
    if (auto link = platform::LocalConnection::connect(m_strGroup, nullptr)) {
        m_nFailedAttaches = 0;
        m_link = std::move(link);
        m_linkWatch = m_loop.watch_readable(m_link->fd(), [this] { OnLinkPackets(); });
        CGroupPacket place;
        place.type = CGroupPacket::EType::Place;
        place.place = m_place;
        // Until the holder has this place, its router finds no neighbour for this copy and drops
        // what it sends.
        SendPacket(place);
        return;
    }
    // The holder has just gone, or is not listening yet: try again soon. A channel that
    // neither lets this copy in nor lets it take the name for so long is broken: then it
    // holds the port on its own.
    if (++m_nFailedAttaches >= kAttachTries) {
        BecomeHolder(nullptr);
        return;
    }
    m_retry = m_loop.start_timer(kRetryJoin, [this] { Attach(); });
}

void CHandoffSocket::BecomeHolder(std::unique_ptr<platform::LocalListener> listener)
{
    m_bHolder = true;
    m_bLeft = m_bRight = false;
    m_listener = std::move(listener);
    if (m_listener)
        m_listenWatch = m_loop.watch_readable(m_listener->fd(), [this] { OnAccept(); });
    // The new router has no members but the holder and no offers. Place and network are not
    // carried over, so both are set again, before TryPort.
    m_router = CHandoffRouter();
    m_router.Place(kHolder, m_place);
    m_router.SetNetwork(m_left.Configured(), m_right.Configured());
    TryPort();
}

bool CHandoffSocket::OpenPort(std::string* pError)
{
    m_udp = platform::UdpSocket::open(m_nPort, pError);
    if (!m_udp)
        return false;
    m_udpWatch = m_loop.watch_readable(m_udp->fd(), [this] { OnReceive(); });
    return true;
}

void CHandoffSocket::TryPort()
{
    if (m_retry) {
        m_loop.stop_timer(*m_retry);
        m_retry.reset();
    }
    std::string error;
    // Success starts no new timer, so the tries end with the first port that opens.
    if (OpenPort(&error))
        return;
    // The holder before this one may not have let go of it yet, or another program has it:
    // the copies here go on among themselves meanwhile.
    if (!m_bPortReported && (m_left.Configured() || m_right.Configured())) {
        std::fprintf(stderr, "reelix: no network hand-off yet (%s); the copies on this display pass the picture "
                             "among themselves, and the port is tried again every second\n",
                     error.c_str());
        m_bPortReported = true;
    }
    m_retry = m_loop.start_timer(kRetryPort, [this] { TryPort(); });
}

void CHandoffSocket::OnAccept()
{
    while (auto connection = m_listener->accept()) {
        // Surplus connections are still accepted and then dropped, so that they do not stay
        // waiting at the listener.
        if (m_members.size() >= kMaxMembers)
            continue; // more than any screen has monitors: turned away
        const MemberId id = m_nNextMember++;
        CMemberLink& member = m_members[id];
        member.connection = std::move(connection);
        // Captures the number and not the entry, which DropMember may erase.
        member.watch = m_loop.watch_readable(member.connection->fd(), [this, id] { OnMemberPackets(id); });
        // It takes its place among the others when it tells where its window is.
    }
}

void CHandoffSocket::OnMemberPackets(MemberId id)
{
    // A bounded number per wake-up, so that no copy can hold the loop.
    for (int i = 0; i < 64; ++i) {
        auto it = m_members.find(id);
        if (it == m_members.end())
            return;
        uint8_t buffer[kMaxGroupPacket];
        bool bClosed = false;
        auto length = it->second.connection->receive(buffer, &bClosed);
        if (!length) {
            if (bClosed)
                DropMember(id);
            return;
        }
        auto packet = DecodePacket(std::span<const uint8_t>(buffer, *length));
        if (!packet)
            continue;
        // The sender is known by its connection, as packets carry no member number. Layout and
        // Deliver go from holder to member and are ignored here.
        switch (packet->type) {
        case CGroupPacket::EType::Place:
            m_router.Place(id, packet->place);
            // One move can change the neighbours of several copies, so all of them are told again.
            TellLayout();
            break;
        case CGroupPacket::EType::Send:
            Route(id, packet->side, packet->message);
            break;
        case CGroupPacket::EType::Parting:
            RouteParting(id);
            break;
        default:
            break;
        }
    }
}

void CHandoffSocket::DropMember(MemberId id)
{
    auto it = m_members.find(id);
    if (it == m_members.end())
        return;
    // The watch ends before its connection is destroyed, and the router forgets the copy before
    // TellLayout asks it who has neighbours.
    m_loop.unwatch(it->second.watch);
    m_members.erase(it);
    m_router.Leave(id);
    TellLayout();
}

void CHandoffSocket::TellLayout()
{
    // The holder needs no packet, since its HasNeighbour asks the router directly. A copy that has
    // not told its place gets false for both sides.
    for (auto& [id, member] : m_members) {
        CGroupPacket layout;
        layout.type = CGroupPacket::EType::Layout;
        layout.bLeft = m_router.HasNeighbour(id, ESide::Left);
        layout.bRight = m_router.HasNeighbour(id, ESide::Right);
        member.connection->send(EncodePacket(layout));
    }
}

void CHandoffSocket::OnLinkPackets()
{
    for (int i = 0; i < 64 && m_link; ++i) {
        uint8_t buffer[kMaxGroupPacket];
        bool bClosed = false;
        auto length = m_link->receive(buffer, &bClosed);
        if (!length) {
            if (bClosed)
                LoseLink();
            // The loop must end here: LoseLink may already have put a new link in place, which has
            // its own watch.
            return;
        }
        auto packet = DecodePacket(std::span<const uint8_t>(buffer, *length));
        if (!packet)
            continue;
        if (packet->type == CGroupPacket::EType::Layout) {
            m_bLeft = packet->bLeft;
            m_bRight = packet->bRight;
        } else if (packet->type == CGroupPacket::EType::Deliver) {
            OnMessage(packet->side, packet->message);
        }
    }
}

void CHandoffSocket::LoseLink()
{
    // The holder has gone: the copies left race for its place.
    m_loop.unwatch(m_linkWatch);
    m_link.reset();
    // With both flags cleared, SendHandoff makes no offer until a new holder sends a layout or
    // this copy becomes the holder.
    m_bLeft = m_bRight = false;
    Attach();
}

void CHandoffSocket::SendPacket(const CGroupPacket& packet)
{
    // Between two holders there is no link and the packet is dropped.
    if (m_link)
        m_link->send(EncodePacket(packet));
}

void CHandoffSocket::SetNeighbours(const std::string& strLeft, const std::string& strRight)
{
    // A member resolves the names too, though the holder is the one to use them, so a copy that
    // takes over may have the addresses ready.
    m_left.Set(strLeft, m_nPeerPort);
    m_right.Set(strRight, m_nPeerPort);
    m_router.SetNetwork(m_left.Configured(), m_right.Configured());
    if (m_bHolder)
        TellLayout();
}

bool CHandoffSocket::HasNeighbour(ESide side) const
{
    if (m_bHolder)
        return m_router.HasNeighbour(kHolder, side);
    return side == ESide::Left ? m_bLeft : m_bRight;
}

void CHandoffSocket::Send(ESide side, const CHandoffMessage& message)
{
    if (m_bHolder) {
        Route(kHolder, side, message);
        return;
    }
    CGroupPacket packet;
    packet.type = CGroupPacket::EType::Send;
    packet.side = side;
    packet.message = message;
    SendPacket(packet);
}

void CHandoffSocket::SendParting()
{
    // A member leaves the choice of receiver to the holder, whose router knows the order of the
    // copies.
    if (m_bHolder) {
        RouteParting(kHolder);
        return;
    }
    CGroupPacket packet;
    packet.type = CGroupPacket::EType::Parting;
    SendPacket(packet);
}

void CHandoffSocket::Route(MemberId from, ESide side, const CHandoffMessage& message)
{
    if (auto delivery = m_router.FromMember(from, side, message, platform::tick_count()))
        Deliver(*delivery, false);
}

void CHandoffSocket::RouteParting(MemberId from)
{
    if (auto delivery = m_router.Parting(from))
        Deliver(*delivery, true);
}

void CHandoffSocket::Deliver(const CDelivery& delivery, bool bParting)
{
    if (delivery.to == CDelivery::ETo::Network) {
        SendToNetwork(delivery.side, delivery.message, bParting);
        return;
    }
    if (delivery.member == kHolder) {
        // This can come back to Deliver before it returns. When member 1 offers to the holder,
        // OnMessage sends the reply through Send and Route, the router matches it with the offer
        // just noted, and a nested Deliver passes it to member 1.
        OnMessage(delivery.side, delivery.message);
        return;
    }
    auto it = m_members.find(delivery.member);
    if (it == m_members.end())
        return;
    CGroupPacket packet;
    packet.type = CGroupPacket::EType::Deliver;
    packet.side = delivery.side;
    packet.message = delivery.message;
    it->second.connection->send(EncodePacket(packet));
}

void CHandoffSocket::SendToNetwork(ESide side, const CHandoffMessage& message, bool bParting)
{
    // Without the port nothing goes out, and an unanswered offer leaves the picture with its
    // sender.
    if (!m_udp)
        return;
    CNeighbour& neighbour = side == ESide::Left ? m_left : m_right;
    std::optional<platform::SocketAddress> to;
    // The stored address also serves a side where no neighbour is configured, which the router
    // allows for answers. Without one, an acknowledgement goes to the neighbour's own address.
    if (message.nKind == kKindAck && m_lastFrom[size_t(side)])
        to = m_lastFrom[size_t(side)]; // the answer goes where the offer came from
    else
        to = bParting ? neighbour.Known() : neighbour.Address();
    // There is no address while a name is still being looked up; the message is then dropped, not
    // queued.
    if (to) {
        auto bytes = EncodeMessage(message);
        m_udp->send_to(*to, bytes); // the result is of no interest: the picture bounces anyway
    }
}

void CHandoffSocket::OnReceive()
{
    // A bounded number per wake-up, so that a flood cannot hold the loop.
    for (int i = 0; i < 64 && m_udp; ++i) {
        uint8_t buffer[kMessageBytes];
        platform::SocketAddress from;
        auto length = m_udp->receive_from(buffer, &from);
        if (!length)
            return;
        if (*length != kMessageBytes)
            continue;
        // These calls also restart a failed lookup once its wait is over. Both results are true
        // when one machine is both neighbours.
        const bool bFromLeft = SameHost(m_left.Address(), from);
        const bool bFromRight = SameHost(m_right.Address(), from);
        if (!bFromLeft && !bFromRight)
            continue;
        auto message = DecodeMessage(buffer);
        if (!message)
            continue;
        for (const CDelivery& delivery : m_router.FromNetwork(bFromLeft, bFromRight, *message, platform::tick_count())) {
            // Noted before Deliver, because the holder's own acknowledgement goes out within that
            // call and SendToNetwork reads this address. The index is the side the picture enters
            // by, which is also the side its answer leaves by.
            if (delivery.message.nKind != kKindAck)
                m_lastFrom[size_t(delivery.side)] = from;
            Deliver(delivery, false);
        }
    }
}

void CHandoffSocket::OnMessage(ESide side, const CHandoffMessage& message)
{
    // Without a view nothing is acknowledged, so the sender keeps its picture.
    if (!m_pView)
        return;
    CArrival arrival = m_pView->Arrive(message);
    switch (arrival.action) {
    case CArrival::EAction::Away:
        // The router has already matched this acknowledgement with an offer of this copy, so the
        // picture can go.
        m_globals.g_bAway = true;
        break;
    case CArrival::EAction::Enter:
        m_globals.g_bAway = false;
        // The reply leaves by the side the message came from, and the sender hides its picture
        // when it arrives.
        Send(side, arrival.reply);
        break;
    case CArrival::EAction::None:
        break;
    }
}

void SetupHandoff(CGlobals& globals, platform::Loop& loop, CHandoffView& view, const std::string& strLeft,
                  const std::string& strRight, uint16_t nPort, uint16_t nPeerPort, platform::Resolver::Lookup lookup,
                  const std::string& strGroup)
{
    if (strGroup.empty()) {
        std::string error;
        globals.g_pSocket = CHandoffSocket::Create(loop, globals, &view, nPort, nPeerPort, &error, std::move(lookup));
        if (!globals.g_pSocket) {
            // A missing port is reported just when a network neighbour was named. g_pSocket stays
            // null, and SendHandoff and SendParting then do nothing.
            if (!strLeft.empty() || !strRight.empty())
                std::fprintf(stderr, "reelix: no network hand-off (%s); running alone\n", error.c_str());
            return;
        }
    } else {
        globals.g_pSocket = CHandoffSocket::Join(loop, globals, &view, strGroup, view.Place(), strLeft, strRight,
                                                 nPort, nPeerPort, std::move(lookup));
    }
    globals.g_strLeft = strLeft;
    globals.g_strRight = strRight;
    // Create does not take the names, so they are set here; Join has set them already.
    if (strGroup.empty())
        globals.g_pSocket->SetNeighbours(strLeft, strRight);
}

void SendHandoff(CGlobals& globals, ESide side, const CHandoffMessage& offer)
{
    // With no neighbour the picture stays here. Even a sent offer does not change g_bAway; the
    // acknowledgement does that in OnMessage.
    if (!globals.g_pSocket || !globals.g_pSocket->HasNeighbour(side))
        return;
    globals.g_pSocket->Send(side, offer);
}

void SendParting(CGlobals& globals)
{
    // While the picture is away this copy has none to leave, and a parting message would make a
    // second one appear.
    if (!globals.g_pSocket || globals.g_bAway)
        return;
    globals.g_pSocket->SendParting();
}

} // namespace reelix
