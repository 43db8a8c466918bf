#include "net/HandoffRouter.h"

#include <gtest/gtest.h>

#include <vector>

using namespace reelix;

namespace {

using ETo = CDelivery::ETo;
constexpr uint32_t kNow = 100000;

CHandoffMessage Offer(ESide side, int32_t nPosition = 32767, int32_t nHeading = -10)
{
    return {side == ESide::Left ? kKindEnterRight : kKindEnterLeft, nPosition, nHeading};
}

CHandoffMessage Ack(const CHandoffMessage& offer)
{
    return {kKindAck, offer.nPosition, offer.nHeading};
}

} // namespace

// The copies are neighbours by their windows' places, left to right; equal places keep
// the order they joined in. The outermost ones border on the network neighbours.
TEST(HandoffRouter, CopiesAreNeighboursLeftToRight)
{
    CHandoffRouter router;
    router.Place(kHolder, {1920, 0});
    router.Place(7, {0, 0});
    router.Place(3, {3840, 0});
    router.Place(5, {3840, 0});
    EXPECT_EQ(router.Order(), (std::vector<MemberId> {7, kHolder, 3, 5}));
    router.Place(3, {-1920, 0}); // moved
    EXPECT_EQ(router.Order(), (std::vector<MemberId> {3, 7, kHolder, 5}));

    EXPECT_FALSE(router.HasNeighbour(3, ESide::Left));
    EXPECT_TRUE(router.HasNeighbour(3, ESide::Right));
    EXPECT_FALSE(router.HasNeighbour(5, ESide::Right));
    router.SetNetwork(true, false);
    EXPECT_TRUE(router.HasNeighbour(3, ESide::Left));
    EXPECT_FALSE(router.HasNeighbour(5, ESide::Right));
    EXPECT_FALSE(router.HasNeighbour(42, ESide::Left)) << "a copy that has not told its place yet";

    auto toLeft = router.FromMember(3, ESide::Left, Offer(ESide::Left), kNow);
    ASSERT_TRUE(toLeft);
    EXPECT_EQ(toLeft->to, ETo::Network);
    EXPECT_EQ(toLeft->side, ESide::Left);
    EXPECT_FALSE(router.FromMember(5, ESide::Right, Offer(ESide::Right), kNow)) << "nobody there";
}

// An offer between copies goes to the neighbour, arriving from the other side; its
// answer comes back only while the offer is outstanding and only when it repeats it.
TEST(HandoffRouter, OffersAndAnswersBetweenCopies)
{
    CHandoffRouter router;
    router.Place(kHolder, {0, 0});
    router.Place(1, {1920, 0});
    const CHandoffMessage offer = Offer(ESide::Right, 1000, 20);
    auto delivered = router.FromMember(kHolder, ESide::Right, offer, kNow);
    ASSERT_TRUE(delivered);
    EXPECT_EQ(*delivered, (CDelivery {ETo::Member, 1, ESide::Left, offer}));

    EXPECT_FALSE(router.FromMember(1, ESide::Left, {kKindAck, 1000, 21}, kNow)) << "other fields";
    auto ack = router.FromMember(1, ESide::Left, Ack(offer), kNow + 5);
    ASSERT_TRUE(ack);
    EXPECT_EQ(*ack, (CDelivery {ETo::Member, kHolder, ESide::Right, Ack(offer)}));
    EXPECT_FALSE(router.FromMember(1, ESide::Left, Ack(offer), kNow + 6)) << "answered once";
    EXPECT_FALSE(router.FromMember(1, ESide::Left, {7, 0, 0}, kNow)) << "no such kind";
}

// The cases of an acknowledgement from the network: it counts only for this copy's
// outstanding offer to the address it comes from, repeating that offer's fields.
TEST(HandoffRouter, AcknowledgementsOnlyForOutstandingOffers)
{
    const CHandoffMessage right = Offer(ESide::Right, 4000, -30);
    const CHandoffMessage left = Offer(ESide::Left, 500, 170);
    struct Event {
        enum { OfferLeft, OfferRight, TakeFromRight } what;
        uint32_t at;
    };
    struct Case {
        const char* name;
        std::vector<Event> before;
        bool bFromLeft, bFromRight;
        CHandoffMessage ack;
        uint32_t at;
        bool bCounts;
    } cases[] = {
        {"no offer at all", {}, false, true, Ack(right), kNow, false},
        {"the offer's answer", {{Event::OfferRight, kNow}}, false, true, Ack(right), kNow + 10, true},
        {"other position", {{Event::OfferRight, kNow}}, false, true, {kKindAck, 4001, -30}, kNow + 10, false},
        {"other heading", {{Event::OfferRight, kNow}}, false, true, {kKindAck, 4000, 30}, kNow + 10, false},
        {"from the other neighbour", {{Event::OfferRight, kNow}}, true, false, Ack(right), kNow + 10, false},
        {"one machine on both sides", {{Event::OfferRight, kNow}}, true, true, Ack(right), kNow + 10, true},
        {"within the offer's life", {{Event::OfferRight, kNow}}, false, true, Ack(right),
         kNow + CHandoffRouter::kOfferLifeMs, true},
        {"too late", {{Event::OfferRight, kNow}}, false, true, Ack(right), kNow + CHandoffRouter::kOfferLifeMs + 1,
         false},
        {"an older offer, after the next edge", {{Event::OfferRight, kNow}, {Event::OfferLeft, kNow + 50}}, false,
         true, Ack(right), kNow + 60, false},
        {"the newer offer", {{Event::OfferRight, kNow}, {Event::OfferLeft, kNow + 50}}, true, false, Ack(left),
         kNow + 60, true},
        // Crossed offers: the neighbour hides its picture on our answer to its offer, so its
        // answer to ours must not hide this one.
        {"crossed offers", {{Event::OfferRight, kNow}, {Event::TakeFromRight, kNow + 1}}, false, true, Ack(right),
         kNow + 2, false},
        {"a tick count that wrapped", {{Event::OfferRight, 0xfffffff0u}}, false, true, Ack(right), 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHandoffRouter router;
        router.SetNetwork(true, true);
        for (const Event& e : c.before) {
            if (e.what == Event::OfferLeft)
                ASSERT_TRUE(router.FromMember(kHolder, ESide::Left, left, e.at));
            else if (e.what == Event::OfferRight)
                ASSERT_TRUE(router.FromMember(kHolder, ESide::Right, right, e.at));
            else
                ASSERT_EQ(router.FromNetwork(false, true, Offer(ESide::Left), e.at).size(), 1u);
        }
        auto deliveries = router.FromNetwork(c.bFromLeft, c.bFromRight, c.ack, c.at);
        ASSERT_EQ(deliveries.size(), c.bCounts ? 1u : 0u);
        if (c.bCounts) {
            EXPECT_EQ(deliveries[0].member, kHolder);
            EXPECT_EQ(deliveries[0].message, c.ack);
            EXPECT_TRUE(router.FromNetwork(c.bFromLeft, c.bFromRight, c.ack, c.at).empty()) << "only once";
        }
    }
}

// From the network an offer enters the outermost copy on the side its kind names, and
// that copy's answer goes back out, whether or not a neighbour is configured there.
TEST(HandoffRouter, NetworkOffersEnterTheOutermostCopies)
{
    CHandoffRouter router;
    router.SetNetwork(true, false);
    router.Place(kHolder, {1920, 0});
    router.Place(1, {0, 0});
    router.Place(2, {3840, 0});
    const CHandoffMessage atRight {kKindEnterRight, 100, 180};
    const CHandoffMessage atLeft {kKindEnterLeft, 100, 0};
    EXPECT_EQ(router.FromNetwork(true, false, atRight, kNow),
              (std::vector<CDelivery> {{ETo::Member, 2, ESide::Right, atRight}}));
    EXPECT_EQ(router.FromNetwork(true, false, atLeft, kNow),
              (std::vector<CDelivery> {{ETo::Member, 1, ESide::Left, atLeft}}));
    EXPECT_TRUE(router.FromNetwork(true, false, {3, 0, 0}, kNow).empty());

    auto answer = router.FromMember(2, ESide::Right, Ack(atRight), kNow);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->to, ETo::Network);
    EXPECT_EQ(answer->side, ESide::Right);
    EXPECT_FALSE(router.FromMember(kHolder, ESide::Right, Ack(atRight), kNow)) << "an inner copy answers no network";
}

// A copy that ends leaves the others neighbours of each other; an offer to it is void.
TEST(HandoffRouter, TheOthersCloseUpWhenACopyLeaves)
{
    CHandoffRouter router;
    router.SetNetwork(false, true);
    router.Place(kHolder, {0, 0});
    router.Place(1, {1920, 0});
    router.Place(2, {3840, 0});
    const CHandoffMessage offer = Offer(ESide::Right);
    ASSERT_TRUE(router.FromMember(kHolder, ESide::Right, offer, kNow));
    router.Leave(1);
    router.Leave(kHolder); // the holder never leaves its own router
    EXPECT_EQ(router.Order(), (std::vector<MemberId> {kHolder, 2}));
    auto next = router.FromMember(kHolder, ESide::Right, offer, kNow + 1);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->member, 2);
    router.Leave(2);
    auto out = router.FromMember(kHolder, ESide::Right, offer, kNow + 2);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->to, ETo::Network);
}

// A stopping copy leaves its picture to a copy beside it (which surely runs) before the
// network, and to the left before the right.
TEST(HandoffRouter, APartingPictureGoesToACopyBesideFirst)
{
    struct Case {
        const char* name;
        bool bNetLeft, bNetRight;
        std::vector<CPlace> others; // beside the holder at x = 1920
        std::optional<CDelivery> to;
    } cases[] = {
        {"no neighbour", false, false, {}, std::nullopt},
        {"network right only", false, true, {}, CDelivery {ETo::Network, kHolder, ESide::Right, MakeParting(false)}},
        {"network both", true, true, {}, CDelivery {ETo::Network, kHolder, ESide::Left, MakeParting(true)}},
        {"a copy to the right, network left", true, false, {{3840, 0}},
         CDelivery {ETo::Member, 1, ESide::Left, MakeParting(false)}},
        {"copies either side", true, true, {{0, 0}, {3840, 0}},
         CDelivery {ETo::Member, 1, ESide::Right, MakeParting(true)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHandoffRouter router;
        router.SetNetwork(c.bNetLeft, c.bNetRight);
        router.Place(kHolder, {1920, 0});
        for (size_t i = 0; i < c.others.size(); ++i)
            router.Place(MemberId(i + 1), c.others[i]);
        EXPECT_EQ(router.Parting(kHolder), c.to);
    }
}

TEST(GroupPacket, RoundTripsAndRejectsAnythingElse)
{
    std::vector<CGroupPacket> packets(5);
    packets[4].type = CGroupPacket::EType::Parting;
    packets[0].type = CGroupPacket::EType::Place;
    packets[0].place = {-1920, 1080};
    packets[1].type = CGroupPacket::EType::Send;
    packets[1].side = ESide::Right;
    packets[1].message = {2, 65535, -185};
    packets[2].type = CGroupPacket::EType::Deliver;
    packets[2].message = {0, -1, 7};
    packets[3].type = CGroupPacket::EType::Layout;
    packets[3].bRight = true;
    for (const CGroupPacket& packet : packets) {
        auto bytes = EncodePacket(packet);
        EXPECT_LE(bytes.size(), kMaxGroupPacket);
        auto back = DecodePacket(bytes);
        ASSERT_TRUE(back) << char(packet.type);
        EXPECT_EQ(*back, packet);
        bytes.push_back(0);
        EXPECT_FALSE(DecodePacket(bytes)) << "one byte more";
        bytes.pop_back();
        if (bytes.size() > 1) {
            bytes.pop_back();
            EXPECT_FALSE(DecodePacket(bytes)) << "one byte less";
        }
    }
    auto send = EncodePacket(packets[1]);
    send[1] = 2;
    EXPECT_FALSE(DecodePacket(send)) << "no third side";
    auto layout = EncodePacket(packets[3]);
    layout[2] = 9;
    EXPECT_FALSE(DecodePacket(layout)) << "a flag is 0 or 1";
    EXPECT_FALSE(DecodePacket(std::vector<uint8_t> {'x', 0, 0}));
    EXPECT_FALSE(DecodePacket({}));
}
