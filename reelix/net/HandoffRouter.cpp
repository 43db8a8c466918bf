/*
 * Keeps the copies in left-to-right order and decides who gets a message and from which side it
 * arrives. Place and Leave change the member map and rebuild m_order, in which NeighbourOf finds
 * the peer on a side. FromMember notes an offer before handing it on; the acknowledgement, whether
 * through FromMember or FromNetwork, is matched with that note in TakeAck, which uses it up. The
 * constructor places the holder and Leave does not remove it, so m_order is never empty.
 * EncodePacket and DecodePacket give the byte form of the traffic between copies.
 */
#include "net/HandoffRouter.h"

#include <algorithm>

namespace reelix {

void CHandoffRouter::SetNetwork(bool bLeft, bool bRight)
{
    m_bNetLeft = bLeft;
    m_bNetRight = bRight;
}

void CHandoffRouter::Place(MemberId id, CPlace place)
{
    // A copy that is already known just moves: it keeps its joining number and an offer still
    // outstanding.
    auto [it, bNew] = m_members.try_emplace(id);
    if (bNew)
        it->second.nJoined = m_nJoins++;
    it->second.place = place;
    Reorder();
}

void CHandoffRouter::Leave(MemberId id)
{
    // The holder must stay, because FromNetwork takes the front and back of m_order without
    // testing for an empty list.
    if (id == kHolder || !m_members.erase(id))
        return;
    // An offer to a copy that has gone gets no answer now.
    for (auto& [other, member] : m_members)
        if (member.offer && !member.offer->to.bNetwork && member.offer->to.member == id)
            member.offer.reset();
    Reorder();
}

void CHandoffRouter::Reorder()
{
    m_order.clear();
    for (const auto& entry : m_members)
        m_order.push_back(entry.first);
    std::sort(m_order.begin(), m_order.end(), [this](MemberId a, MemberId b) {
        const CMember& ma = m_members.at(a);
        const CMember& mb = m_members.at(b);
        if (ma.place.x != mb.place.x)
            return ma.place.x < mb.place.x;
        if (ma.place.y != mb.place.y)
            return ma.place.y < mb.place.y;
        // Joining numbers differ, so windows at the same corner still have a fixed order.
        return ma.nJoined < mb.nJoined;
    });
}

std::optional<CHandoffRouter::CPeer> CHandoffRouter::NeighbourOf(MemberId id, ESide side, bool bAnswer) const
{
    auto it = std::find(m_order.begin(), m_order.end(), id);
    // A copy that has not told its place yet is not in the order and has no neighbour. FromMember
    // relies on this before it calls at(from).
    if (it == m_order.end())
        return std::nullopt;
    const size_t i = size_t(it - m_order.begin());
    if (side == ESide::Left) {
        // A member peer has side Left whichever side it is on, so that it compares equal to the
        // self built in FromMember.
        if (i > 0)
            return CPeer {false, m_order[i - 1], ESide::Left};
        if (m_bNetLeft || bAnswer)
            return CPeer {true, kHolder, ESide::Left};
    } else {
        if (i + 1 < m_order.size())
            return CPeer {false, m_order[i + 1], ESide::Left};
        if (m_bNetRight || bAnswer)
            return CPeer {true, kHolder, ESide::Right};
    }
    return std::nullopt;
}

bool CHandoffRouter::HasNeighbour(MemberId id, ESide side) const
{
    return NeighbourOf(id, side).has_value();
}

bool CHandoffRouter::TakeAck(CMember& member, const CPeer& peer, const CHandoffMessage& ack, uint32_t now)
{
    if (!member.offer)
        return false;
    const COffer& offer = *member.offer;
    // Unsigned subtraction survives a wrap of the tick count: sent at 4294967290 and answered at
    // 10 gives 16 ms.
    if (now - offer.nSentAt > kOfferLifeMs) {
        member.offer.reset();
        return false;
    }
    // A mismatch leaves the offer standing, as the right answer may still come. The comparison
    // must precede the reset below, because FromNetwork passes a peer that lies inside this very
    // offer.
    if (!(offer.to == peer) || ack.nPosition != offer.message.nPosition || ack.nHeading != offer.message.nHeading)
        return false;
    member.offer.reset();
    return true;
}

std::optional<CDelivery> CHandoffRouter::Parting(MemberId from)
{
    std::optional<CPeer> left = NeighbourOf(from, ESide::Left), right = NeighbourOf(from, ESide::Right);
    ESide side;
    // Members are tried on both sides before the network, so a copy on the right wins over a
    // network neighbour on the left.
    if (left && !left->bNetwork)
        side = ESide::Left;
    else if (right && !right->bNetwork)
        side = ESide::Right;
    else if (left || right)
        side = left ? ESide::Left : ESide::Right;
    else
        return std::nullopt;
    const CPeer& peer = side == ESide::Left ? *left : *right;
    const CHandoffMessage message = MakeParting(side == ESide::Left);
    if (peer.bNetwork)
        return CDelivery {CDelivery::ETo::Network, kHolder, side, message};
    return CDelivery {CDelivery::ETo::Member, peer.member, Opposite(side), message};
}

std::optional<CDelivery> CHandoffRouter::FromMember(MemberId from, ESide side, const CHandoffMessage& message,
                                                    uint32_t now)
{
    // An offer from the network is answered where it came from, even from a side that
    // names no neighbour.
    auto peer = NeighbourOf(from, side, message.nKind == kKindAck);
    if (!peer)
        return std::nullopt;
    CDelivery delivery {peer->bNetwork ? CDelivery::ETo::Network : CDelivery::ETo::Member, peer->member, side, message};
    // The receiver sees it from the other side: what is sent to the right arrives from the left.
    if (!peer->bNetwork)
        delivery.side = Opposite(side);
    const CPeer self {false, from, ESide::Left};

    if (message.nKind == kKindAck) {
        // The network neighbour checks our answer itself; a member's offer is checked here.
        if (peer->bNetwork || TakeAck(m_members.at(peer->member), self, message, now))
            return delivery;
        // An acknowledgement that matches no noted offer stops here, such as one for a parting
        // message, which Parting does not note.
        return std::nullopt;
    }
    if (message.nKind != kKindEnterRight && message.nKind != kKindEnterLeft)
        return std::nullopt;
    // Noted before delivery, because the holder answers an offer while it is still being
    // delivered.
    m_members.at(from).offer = COffer {*peer, message, now};
    if (!peer->bNetwork) {
        // The receiver takes this offer: its own offer to the sender, if it crossed this
        // one, must not hide its picture when answered (the sender hides on its answer).
        CMember& to = m_members.at(peer->member);
        // Say A offers to B and B's offer to A follows: A's note goes, so B's answer to A stops in
        // TakeAck while A's answer to B passes, and just B hides its picture.
        if (to.offer && to.offer->to == self)
            to.offer.reset();
    }
    return delivery;
}

std::vector<CDelivery> CHandoffRouter::FromNetwork(bool bFromLeft, bool bFromRight, const CHandoffMessage& message,
                                                   uint32_t now)
{
    std::vector<CDelivery> deliveries;
    auto fromSender = [&](const CPeer& peer) {
        return peer.bNetwork && ((peer.side == ESide::Left && bFromLeft) || (peer.side == ESide::Right && bFromRight));
    };
    if (message.nKind == kKindEnterRight || message.nKind == kKindEnterLeft) {
        const bool bAtRight = message.nKind == kKindEnterRight;
        const MemberId to = bAtRight ? m_order.back() : m_order.front();
        CMember& member = m_members.at(to);
        if (member.offer && fromSender(member.offer->to))
            member.offer.reset(); // crossed offers, as between members
        deliveries.push_back({CDelivery::ETo::Member, to, bAtRight ? ESide::Right : ESide::Left, message});
    } else if (message.nKind == kKindAck) {
        // The loop goes on after a match, since several copies may have offers to this sender with
        // the same position and heading.
        for (auto& [id, member] : m_members) {
            if (!member.offer || !fromSender(member.offer->to))
                continue;
            // Copied first, because TakeAck clears the offer that holds it.
            const ESide side = member.offer->to.side;
            if (TakeAck(member, member.offer->to, message, now))
                deliveries.push_back({CDelivery::ETo::Member, id, side, message});
        }
    }
    return deliveries;
}

namespace {

void Append(std::vector<uint8_t>& out, int32_t value)
{
    out.resize(out.size() + 4);
    PutInt(&out[out.size() - 4], value);
}

std::optional<bool> GetFlag(uint8_t byte)
{
    if (byte > 1)
        return std::nullopt;
    return byte == 1;
}

} // namespace

std::vector<uint8_t> EncodePacket(const CGroupPacket& packet)
{
    // The longest form, Send or Deliver, takes 14 bytes: type, side and 12 of message. That fits
    // kMaxGroupPacket.
    std::vector<uint8_t> out {uint8_t(packet.type)};
    switch (packet.type) {
    case CGroupPacket::EType::Place:
        Append(out, packet.place.x);
        Append(out, packet.place.y);
        break;
    case CGroupPacket::EType::Parting:
        break;
    case CGroupPacket::EType::Send:
    case CGroupPacket::EType::Deliver: {
        out.push_back(uint8_t(packet.side));
        auto bytes = EncodeMessage(packet.message);
        out.insert(out.end(), bytes.begin(), bytes.end());
        break;
    }
    case CGroupPacket::EType::Layout:
        out.push_back(packet.bLeft);
        out.push_back(packet.bRight);
        break;
    }
    return out;
}

std::optional<CGroupPacket> DecodePacket(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return std::nullopt;
    CGroupPacket packet;
    // EType has a fixed underlying type, so any byte converts; one that names no case falls past
    // the switch to nullopt.
    packet.type = CGroupPacket::EType(bytes[0]);
    auto rest = bytes.subspan(1);
    switch (packet.type) {
    case CGroupPacket::EType::Place:
        if (rest.size() != 8)
            return std::nullopt;
        packet.place = {GetInt(&rest[0]), GetInt(&rest[4])};
        return packet;
    case CGroupPacket::EType::Parting:
        if (!rest.empty())
            return std::nullopt;
        return packet;
    case CGroupPacket::EType::Send:
    case CGroupPacket::EType::Deliver: {
        // The size is tested first so that rest[0] exists. The side must be 0 or 1, as
        // CHandoffSocket later uses it as an index.
        if (rest.size() != 1 + kMessageBytes || rest[0] > 1)
            return std::nullopt;
        packet.side = ESide(rest[0]);
        // Needs no check of its own, because exactly kMessageBytes are left here.
        packet.message = *DecodeMessage(rest.subspan(1));
        return packet;
    }
    case CGroupPacket::EType::Layout: {
        if (rest.size() != 2)
            return std::nullopt;
        auto bLeft = GetFlag(rest[0]), bRight = GetFlag(rest[1]);
        if (!bLeft || !bRight)
            return std::nullopt;
        packet.bLeft = *bLeft;
        packet.bRight = *bRight;
        return packet;
    }
    }
    return std::nullopt;
}

} // namespace reelix
