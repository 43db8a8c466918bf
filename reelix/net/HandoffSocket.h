#pragma once
// The hand-off socket: UDP port 15878, watched by the loop, talking to the configured
// left and right neighbours only.

#include "net/HandoffMessage.h"
#include "player/Motion.h"

#include "platform/loop.h"
#include "platform/resolver.h"
#include "platform/udp.h"

#include <memory>
#include <optional>
#include <set>
#include <string>

namespace reelix {

class CPlayerWnd;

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

class CHandoffSocket {
public:
    // Null, with the reason, when the port cannot be opened. nPeerPort is where the
    // neighbours listen (the same port, but for tests); lookup turns their names into
    // addresses (a stand-in in tests).
    static std::unique_ptr<CHandoffSocket> Create(platform::Loop& loop, CPlayerWnd* pWnd, uint16_t nPort,
                                                  uint16_t nPeerPort, std::string* pError,
                                                  platform::Resolver::Lookup lookup = platform::resolve_ipv4);
    ~CHandoffSocket();

    void SetNeighbours(const std::string& strLeft, const std::string& strRight);
    // To the neighbour's address; a neighbour still without one gets nothing (and is
    // looked up again when due).
    void Send(CNeighbour& neighbour, const CHandoffMessage& message);
    // Only to an address already known: a stopping saver neither looks up nor waits.
    void SendIfKnown(const CNeighbour& neighbour, const CHandoffMessage& message);
    CNeighbour& Left() { return m_left; }
    CNeighbour& Right() { return m_right; }
    // The port it listens on: the system's choice when made with port 0 (tests).
    uint16_t LocalPort() const { return m_socket->local_port(); }

    // Reads what is waiting and acts on each datagram in turn.
    void OnReceive();

private:
    CHandoffSocket(platform::Loop& loop, CPlayerWnd* pWnd, std::unique_ptr<platform::UdpSocket> socket,
                   uint16_t nPeerPort, platform::Resolver::Lookup lookup);
    bool FromNeighbour(const platform::SocketAddress& from);

    platform::Loop& m_loop;
    CPlayerWnd* m_pWnd; // not owned
    std::unique_ptr<platform::UdpSocket> m_socket;
    platform::Loop::WatchId m_watch;
    uint16_t m_nPeerPort;
    platform::Resolver m_resolver;
    CNeighbour m_left {m_resolver}, m_right {m_resolver};
    // Neighbours (by address) whose own offer was taken after ours last went to them.
    // Such a neighbour hides its picture on our acknowledgement, so its answer to our
    // older offer must not hide this one: that would leave both screens black.
    std::set<uint32_t> m_tookFrom;
};

// Sets up g_pSocket for the window and reads the neighbours from the settings; without
// a socket the saver runs alone (the reason goes to stderr).
void SetupHandoff(platform::Loop& loop, CPlayerWnd& wnd, const std::string& strLeft,
                  const std::string& strRight, uint16_t nPort = kHandoffPort, uint16_t nPeerPort = kHandoffPort,
                  platform::Resolver::Lookup lookup = platform::resolve_ipv4);

// The offer at a left or right edge, when there is a socket and a neighbour on that side.
void SendHandoff(EEdge edge, const CPlayerMotion& motion);
// What a stopping saver leaves behind for a neighbour, unless its picture is away.
void SendParting();

} // namespace reelix
