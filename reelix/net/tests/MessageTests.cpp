/*
 * Checks the twelve-byte hand-off message from its byte order to what a receiver makes of it. An
 * offer's height travels as a code relative to the sender's range, so screens of different heights
 * agree. Its heading travels negated and is negated again on arrival. No socket is involved:
 * ReceiveMessage gets plain values and returns the action, place and reply.
 */
#include "net/HandoffMessage.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace reelix;

TEST(HandoffMessage, TwelveLittleEndianBytes)
{
    auto bytes = EncodeMessage({kKindEnterRight, 32767, -185});
    // -185 is 0xffffff47, so 0x47 comes first and the sign fills the other three bytes.
    std::vector<uint8_t> expected {1, 0, 0, 0, 0xff, 0x7f, 0, 0, 0x47, 0xff, 0xff, 0xff};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);
    auto back = DecodeMessage(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, (CHandoffMessage {1, 32767, -185}));
}

TEST(HandoffMessage, OnlyTwelveBytesAreAMessage)
{
    // Kind 0 decodes at twelve bytes, so length alone decides here.
    std::vector<uint8_t> bytes(13, 0);
    for (size_t n : {0, 4, 8, 11, 13})
        EXPECT_FALSE(DecodeMessage(std::span<const uint8_t>(bytes.data(), n))) << n;
    EXPECT_TRUE(DecodeMessage(std::span<const uint8_t>(bytes.data(), 12)));
}

TEST(HandoffMessage, PositionCodes)
{
    // The codes fit 65535 - y * 65536 / maxY, cut toward zero before the subtraction: -4 of 100
    // gives -2621, hence 65535 + 2621 = 68156.
    struct Case { double y; int maxY; int32_t code; } cases[] = {
        {300, 600, 32767},    // half-way
        {0, 600, 65535},      // top
        {600, 600, -1},       // bottom
        {-4, 100, 68156},     // above the top: the edges are applied after the offer
        {5, 0, 32768},        // as tall as the screen: no relative height, sent as half-way
        {1e12, 1, 65535 - INT32_MAX}, // far off: held within 32 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(PositionCode(c.y, c.maxY), c.code) << c.y << "/" << c.maxY;
}

TEST(HandoffMessage, OfferCarriesTheNegatedHeading)
{
    EXPECT_EQ(MakeHandoff(kKindEnterRight, 0, 600, 185), (CHandoffMessage {1, 65535, -185}));
    EXPECT_EQ(MakeHandoff(kKindEnterLeft, 300, 600, -20), (CHandoffMessage {2, 32767, 20}));
}

TEST(HandoffMessage, PartingGoesLeftFirst)
{
    EXPECT_EQ(MakeParting(true), (CHandoffMessage {kKindEnterRight, 32768, 180}));
    EXPECT_EQ(MakeParting(false), (CHandoffMessage {kKindEnterLeft, 32768, 0}));
}

TEST(HandoffMessage, ArrivalPlacesThePictureAndAcknowledges)
{
    // From the left edge of a sender at half its height: the right edge, half of ours.
    CArrival a = ReceiveMessage({kKindEnterRight, 32767, -185}, 900, 1000);
    EXPECT_EQ(a.action, CArrival::EAction::Enter);
    EXPECT_EQ(a.x, 899);
    // One code unit is 1000 / 65536, about 0.015 pixels, so the tolerance covers one unit of
    // rounding.
    EXPECT_NEAR(a.y, 500, 0.02);
    EXPECT_EQ(a.nHeading, 185);
    EXPECT_EQ(a.reply, (CHandoffMessage {kKindAck, 32767, -185}));

    CArrival b = ReceiveMessage({kKindEnterLeft, 65535, 20}, 900, 1000);
    EXPECT_EQ(b.x, 0);
    EXPECT_EQ(b.y, 0);
    EXPECT_EQ(b.nHeading, -20);
}

TEST(HandoffMessage, SameRelativeHeightOnAnotherScreen)
{
    int32_t code = PositionCode(150, 600);
    EXPECT_NEAR(ReceiveMessage({kKindEnterLeft, code, 0}, 500, 1000).y, 250, 0.02);
}

TEST(HandoffMessage, AcknowledgementAndUnknownKinds)
{
    EXPECT_EQ(ReceiveMessage({kKindAck, 1, 2}, 900, 1000).action, CArrival::EAction::Away);
    for (int32_t kind : {3, -1, INT32_MAX})
        EXPECT_EQ(ReceiveMessage({kind, 1, 2}, 900, 1000).action, CArrival::EAction::None) << kind;
}

TEST(HandoffMessage, HostileFieldsStayInRange)
{
    for (int32_t field : {INT32_MIN, INT32_MAX, 123456789}) {
        CArrival a = ReceiveMessage({kKindEnterLeft, field, field}, 900, 1000);
        EXPECT_GE(a.nHeading, -180) << field;
        EXPECT_LE(a.nHeading, 180) << field;
        EXPECT_GE(a.y, 0);
        EXPECT_LT(a.y, 65536.0);
    }
    // Headings a saver can send come through unchanged.
    EXPECT_EQ(ReceiveMessage({kKindEnterLeft, 0, 190}, 900, 1000).nHeading, -190);
}
