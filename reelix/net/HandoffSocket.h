#pragma once
// The hand-off: UDP port 15878 to the configured left and right neighbours only, and the
// local channel between the copies of the saver on one display; both watched by the loop.

#include "net/HandoffMessage.h"
#include "net/HandoffRouter.h"
#include "state/Globals.h"

#include "platform/local_channel.h"
#include "platform/loop.h"
#include "platform/resolver.h"
#include "platform/udp.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace reelix {

// The window that shows the picture (the player's), as the hand-off sees it.
class CHandoffView {
public:
    virtual ~CHandoffView() = default;
    // A message from a neighbour: an offer (kind 1 or 2) brings the picture in on the
    // outermost monitor on its side, placed as ReceiveMessage says. Returns what to do.
    virtual CArrival Arrive(const CHandoffMessage& message) = 0;
    // Where the window sits on the screen, which orders the copies on one display.
    virtual CPlace Place() const = 0;
};

// A neighbour by name. A dotted address is known at once; a name is looked up off the
// loop thread at set-up and, while it does not resolve, again at most every kRetryMs
// when it is needed. Until the answer comes the neighbour has no address: offers to it go
// nowhere and its datagrams are dropped. The failure is told once.
class CNeighbour {
public:
    static constexpr uint32_t kRetryMs = 10000;

    explicit CNeighbour(platform::Resolver& resolver) : m_resolver(resolver) {}
    CNeighbour(const CNeighbour&) = delete; // answers come back to this very object
    CNeighbour& operator=(const CNeighbour&) = delete;

    // Forgets the old name and any answer still to come for it; starts the lookup.
    void Set(std::string strName, uint16_t nPort);
    const std::string& Name() const { return m_strName; }
    bool Configured() const { return !m_strName.empty(); }
    // The address when known. Otherwise nullopt at once, and a lookup starts unless one
    // is under way or the last one failed less than kRetryMs ago.
    std::optional<platform::SocketAddress> Address();
    // The address when known; never starts a lookup.
    const std::optional<platform::SocketAddress>& Known() const { return m_address; }
    bool LookingUp() const { return m_bLookingUp; }

private:
    void OnAnswer(unsigned nName, std::optional<platform::SocketAddress> address, const std::string& error);

    platform::Resolver& m_resolver;
    std::string m_strName;
    uint16_t m_nPort = kHandoffPort;
    unsigned m_nName = 0; // counts Set calls, so that an answer for an old name is dropped
    std::optional<platform::SocketAddress> m_address;
    bool m_bLookingUp = false;
    std::optional<uint32_t> m_nFailedAt;
    bool m_bReported = false;
};

// This copy's hand-off: offers and answers to its neighbours on the left and the right,
// and what arrives from them. The copies of the saver on one display meet over a local
// channel named after it; the one that holds it (the holder) also holds the UDP port and
// routes every message (CHandoffRouter). A copy alone, or one without the channel, is a
// holder with no others.
class CHandoffSocket {
public:
    // The holder of the port with no local channel. Null, with the reason, when the port
    // cannot be opened. nPeerPort is where the neighbours listen (the same port, but for
    // tests); lookup turns their names into addresses (a stand-in in tests).
    static std::unique_ptr<CHandoffSocket> Create(platform::Loop& loop, CGlobals& globals, CHandoffView* pView,
                                                  uint16_t nPort, uint16_t nPeerPort, std::string* pError,
                                                  platform::Resolver::Lookup lookup = platform::resolve_ipv4);
    // Meets the other copies of the channel strGroup, this one's window at `place`. It
    // becomes the holder, or a member of the holder that is there; when the holder ends,
    // the others race for its place, and the winner takes the port.
    static std::unique_ptr<CHandoffSocket> Join(platform::Loop& loop, CGlobals& globals, CHandoffView* pView,
                                                const std::string& strGroup, CPlace place, const std::string& strLeft,
                                                const std::string& strRight, uint16_t nPort, uint16_t nPeerPort,
                                                platform::Resolver::Lookup lookup = platform::resolve_ipv4);
    ~CHandoffSocket();

    // The network neighbours, for when this copy holds the port.
    void SetNeighbours(const std::string& strLeft, const std::string& strRight);
    // Another copy, or the network neighbour, borders on this one there.
    bool HasNeighbour(ESide side) const;
    // An offer or an answer to the neighbour on that side; one still without an address
    // gets nothing (and is looked up again when due).
    void Send(ESide side, const CHandoffMessage& message);
    // A stopping copy's last offer (CHandoffRouter::Parting): it neither looks up a name
    // nor awaits an answer.
    void SendParting();
    CNeighbour& Left() { return m_left; }
    CNeighbour& Right() { return m_right; }
    bool Holder() const { return m_bHolder; }
    bool HoldsPort() const { return m_udp != nullptr; }
    // The port it listens on: the system's choice when made with port 0 (tests).
    uint16_t LocalPort() const { return m_udp ? m_udp->local_port() : 0; }

    // Reads what is waiting on the UDP port and acts on each datagram in turn.
    void OnReceive();

private:
    CHandoffSocket(platform::Loop& loop, CGlobals& globals, CHandoffView* pView, uint16_t nPort, uint16_t nPeerPort,
                   platform::Resolver::Lookup lookup);
    // Becomes the holder, or joins the one there; else tries again soon.
    void Attach();
    void BecomeHolder(std::unique_ptr<platform::LocalListener> listener);
    bool OpenPort(std::string* pError);
    void TryPort();
    void OnAccept();
    void OnMemberPackets(MemberId id);
    void DropMember(MemberId id);
    void OnLinkPackets();
    void LoseLink();
    void Route(MemberId from, ESide side, const CHandoffMessage& message);
    void RouteParting(MemberId from);
    void Deliver(const CDelivery& delivery, bool bParting);
    void SendToNetwork(ESide side, const CHandoffMessage& message, bool bParting);
    void TellLayout();
    // A message for this copy from its neighbour on `side`.
    void OnMessage(ESide side, const CHandoffMessage& message);
    void SendPacket(const CGroupPacket& packet);

    platform::Loop& m_loop;
    CGlobals& m_globals;
    CHandoffView* m_pView; // not owned
    uint16_t m_nPort, m_nPeerPort;
    platform::Resolver m_resolver;
    CNeighbour m_left {m_resolver}, m_right {m_resolver};
    std::string m_strGroup; // empty: no local channel
    CPlace m_place;
    std::optional<platform::Loop::TimerId> m_retry;
    int m_nFailedAttaches = 0;

    // The holder: the router, the other copies, the port.
    bool m_bHolder = false;
    CHandoffRouter m_router;
    std::unique_ptr<platform::LocalListener> m_listener;
    platform::Loop::WatchId m_listenWatch = 0;
    struct CMemberLink {
        std::unique_ptr<platform::LocalConnection> connection;
        platform::Loop::WatchId watch = 0;
    };
    std::map<MemberId, CMemberLink> m_members;
    MemberId m_nNextMember = kHolder + 1;
    std::unique_ptr<platform::UdpSocket> m_udp;
    platform::Loop::WatchId m_udpWatch = 0;
    bool m_bPortReported = false;
    // Where the last offer from the network on each side came from: its answer goes there.
    std::optional<platform::SocketAddress> m_lastFrom[2];

    // A member: its link to the holder, and what the holder told it.
    std::unique_ptr<platform::LocalConnection> m_link;
    platform::Loop::WatchId m_linkWatch = 0;
    bool m_bLeft = false, m_bRight = false;
};

// Sets up globals.g_pSocket for the view and reads the neighbours from the settings. With
// a group name (the display's) the copies on that display meet and share the port;
// without one, a saver that cannot open the port runs alone (the reason goes to stderr).
void SetupHandoff(CGlobals& globals, platform::Loop& loop, CHandoffView& view, const std::string& strLeft,
                  const std::string& strRight, uint16_t nPort = kHandoffPort, uint16_t nPeerPort = kHandoffPort,
                  platform::Resolver::Lookup lookup = platform::resolve_ipv4, const std::string& strGroup = {});

// The offer at a left or right edge, when there is a socket and a neighbour on that side.
void SendHandoff(CGlobals& globals, ESide side, const CHandoffMessage& offer);
// What a stopping saver leaves behind for a neighbour, unless its picture is away.
void SendParting(CGlobals& globals);

} // namespace reelix
