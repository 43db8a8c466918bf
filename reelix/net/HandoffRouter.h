#pragma once
// Who hears what: the copies of the saver on one display, each in its own window, are
// neighbours left to right by their windows' places; the outermost ones border on the
// network neighbours. One copy (the holder of the port) routes every message between
// them and the network, and lets an acknowledgement pass only for an offer that is still
// outstanding. No sockets in here: the holder feeds it what arrives and sends what it
// answers.

#include "net/HandoffMessage.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace reelix {

enum class ESide : uint8_t { Left = 0, Right = 1 };
constexpr ESide Opposite(ESide side)
{
    return side == ESide::Left ? ESide::Right : ESide::Left;
}

// A copy of the saver on this display; 0 is the holder itself.
using MemberId = int;
constexpr MemberId kHolder = 0;

struct CPlace {
    int x = 0, y = 0; // the window's top-left corner on the screen
    friend bool operator==(const CPlace&, const CPlace&) = default;
};

// Where a message goes.
struct CDelivery {
    enum class ETo { Member, Network } to = ETo::Member;
    MemberId member = kHolder; // ETo::Member: it arrives there from `side`
    ESide side = ESide::Left;  // ETo::Network: to the network neighbour on this side
    CHandoffMessage message;
    friend bool operator==(const CDelivery&, const CDelivery&) = default;
};

class CHandoffRouter {
public:
    // An acknowledgement counts this long after its offer at most; a newer offer of the
    // same copy (its next edge) ends the older one at once.
    static constexpr uint32_t kOfferLifeMs = 3000;

    CHandoffRouter() { Place(kHolder, {}); }

    // Which network neighbours are configured.
    void SetNetwork(bool bLeft, bool bRight);
    // A copy joins or moves; members are ordered by x, then y, then when they joined.
    void Place(MemberId id, CPlace place);
    void Leave(MemberId id);
    std::vector<MemberId> Order() const { return m_order; }
    bool HasNeighbour(MemberId id, ESide side) const;

    // A member's message to its neighbour on `side`: an offer (noted) or an
    // acknowledgement (passed on only for the outstanding offer it repeats). Nothing when
    // there is no neighbour.
    std::optional<CDelivery> FromMember(MemberId from, ESide side, const CHandoffMessage& message, uint32_t now);
    // A stopping member leaves its picture to a copy beside it, which surely runs: the
    // left one, else the right one; else to the network neighbour, left before right.
    // No answer is awaited.
    std::optional<CDelivery> Parting(MemberId from);
    // A datagram from the network neighbour's address: fromLeft/fromRight tell which
    // configured neighbours have the sender's address (both when one machine is both).
    // An offer enters the outermost copy on the side its kind names; an acknowledgement
    // goes to the copy whose outstanding offer to that address it repeats.
    std::vector<CDelivery> FromNetwork(bool bFromLeft, bool bFromRight, const CHandoffMessage& message, uint32_t now);

private:
    // Whom an offer went to: a member, or the network neighbour on one side.
    struct CPeer {
        bool bNetwork = false;
        MemberId member = kHolder;
        ESide side = ESide::Left;
        friend bool operator==(const CPeer&, const CPeer&) = default;
    };
    struct COffer {
        CPeer to;
        CHandoffMessage message;
        uint32_t nSentAt = 0;
    };
    struct CMember {
        CPlace place;
        unsigned nJoined = 0;
        std::optional<COffer> offer; // the latest offer, until answered or outdated
    };
    // bAnswer: the network on the outer side even when no neighbour is configured there.
    std::optional<CPeer> NeighbourOf(MemberId id, ESide side, bool bAnswer = false) const;
    // The member's offer to `peer` when an acknowledgement from there repeats it: taken.
    bool TakeAck(CMember& member, const CPeer& peer, const CHandoffMessage& ack, uint32_t now);
    void Reorder();

    std::map<MemberId, CMember> m_members;
    std::vector<MemberId> m_order;
    unsigned m_nJoins = 0;
    bool m_bNetLeft = false, m_bNetRight = false;
};

// The packets on the local channel between the copies: a member tells its place, sends
// messages to its neighbours and, when it stops, leaves its picture (Parting); the holder
// delivers messages and tells each member whether it has neighbours. Fixed sizes;
// anything else is not a packet.
struct CGroupPacket {
    enum class EType : uint8_t { Place = 'p', Send = 's', Parting = 'q', Deliver = 'd', Layout = 'l' } type =
        EType::Place;
    CPlace place;             // Place
    ESide side = ESide::Left; // Send: towards; Deliver: from
    CHandoffMessage message;  // Send, Deliver
    bool bLeft = false, bRight = false; // Layout: neighbours on either side
    friend bool operator==(const CGroupPacket&, const CGroupPacket&) = default;
};
constexpr std::size_t kMaxGroupPacket = 16;
std::vector<uint8_t> EncodePacket(const CGroupPacket& packet);
std::optional<CGroupPacket> DecodePacket(std::span<const uint8_t> bytes);

} // namespace reelix
