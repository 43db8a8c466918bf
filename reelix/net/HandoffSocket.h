#pragma once
// The hand-off socket: UDP port 15878, watched by the loop, talking to the configured
// left and right neighbours only.

#include "net/HandoffMessage.h"
#include "player/Motion.h"

#include "platform/loop.h"
#include "platform/udp.h"

#include <memory>
#include <optional>
#include <string>

namespace reelix {

class CPlayerWnd;

// A neighbour by name; the address is looked up at set-up and, while it does not
// resolve, again at most every few seconds when it is needed. The failure is told once.
class CNeighbour {
public:
    static constexpr uint32_t kRetryMs = 10000;

    CNeighbour() = default;
    CNeighbour(std::string strName, uint16_t nPort);
    const std::string& Name() const { return m_strName; }
    bool Configured() const { return !m_strName.empty(); }
    std::optional<platform::SocketAddress> Address();

private:
    std::string m_strName;
    uint16_t m_nPort = kHandoffPort;
    std::optional<platform::SocketAddress> m_address;
    std::optional<uint32_t> m_nLastTry;
    bool m_bReported = false;
};

class CHandoffSocket {
public:
    // Null, with the reason, when the port cannot be opened. nPeerPort is where the
    // neighbours listen (the same port, but for tests).
    static std::unique_ptr<CHandoffSocket> Create(platform::Loop& loop, CPlayerWnd* pWnd, uint16_t nPort,
                                                  uint16_t nPeerPort, std::string* pError);
    ~CHandoffSocket();

    void SetNeighbours(const std::string& strLeft, const std::string& strRight);
    void Send(CNeighbour& neighbour, const CHandoffMessage& message);
    CNeighbour& Left() { return m_left; }
    CNeighbour& Right() { return m_right; }

    // Reads what is waiting and acts on each datagram in turn.
    void OnReceive();

private:
    CHandoffSocket(platform::Loop& loop, CPlayerWnd* pWnd, std::unique_ptr<platform::UdpSocket> socket,
                   uint16_t nPeerPort);
    bool FromNeighbour(const platform::SocketAddress& from);

    platform::Loop& m_loop;
    CPlayerWnd* m_pWnd; // not owned
    std::unique_ptr<platform::UdpSocket> m_socket;
    platform::Loop::WatchId m_watch;
    uint16_t m_nPeerPort;
    CNeighbour m_left, m_right;
};

// Sets up g_pSocket for the window and reads the neighbours from the settings; without
// a socket the saver runs alone (the reason goes to stderr).
void SetupHandoff(platform::Loop& loop, CPlayerWnd& wnd, const std::string& strLeft,
                  const std::string& strRight, uint16_t nPort = kHandoffPort, uint16_t nPeerPort = kHandoffPort);

// The offer at a left or right edge, when there is a socket and a neighbour on that side.
void SendHandoff(EEdge edge, const CPlayerMotion& motion);
// What a stopping saver leaves behind for a neighbour, unless its picture is away.
void SendParting();

} // namespace reelix
