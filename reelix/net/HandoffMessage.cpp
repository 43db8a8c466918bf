/*
 * Packs a hand-off into 12 bytes and back, and translates between the sender's motion and the
 * receiver's. MakeHandoff and MakeParting build what goes out; ReceiveMessage turns what arrives
 * into an entry point, a heading and a reply. Height travels relative to the screen, so screens of
 * different sizes agree. No state is kept between calls.
 */
#include "net/HandoffMessage.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace reelix {

void PutInt(uint8_t* p, int32_t value)
{
    // Unsigned shifts fix the byte order whatever the host's, negative values included.
    uint32_t u = uint32_t(value);
    p[0] = uint8_t(u);
    p[1] = uint8_t(u >> 8);
    p[2] = uint8_t(u >> 16);
    p[3] = uint8_t(u >> 24);
}

int32_t GetInt(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

namespace {

int32_t TruncateToInt32(double value)
{
    // The negated test also catches NaN, which gives the minimum; casting NaN or an out-of-range
    // double would be undefined.
    if (!(value > double(std::numeric_limits<int32_t>::min())))
        return std::numeric_limits<int32_t>::min();
    if (!(value < double(std::numeric_limits<int32_t>::max())))
        return std::numeric_limits<int32_t>::max();
    return int32_t(value);
}

// Headings a saver sends lie within -190 ... 190; anything far beyond is brought into
// -180 ... 180 at once so that later arithmetic on it cannot overflow.
constexpr long long kHeadingBound = 3600;

} // namespace

std::array<uint8_t, kMessageBytes> EncodeMessage(const CHandoffMessage& message)
{
    std::array<uint8_t, kMessageBytes> bytes {};
    PutInt(&bytes[0], message.nKind);
    PutInt(&bytes[4], message.nPosition);
    PutInt(&bytes[8], message.nHeading);
    return bytes;
}

std::optional<CHandoffMessage> DecodeMessage(std::span<const uint8_t> bytes)
{
    if (bytes.size() != kMessageBytes)
        return std::nullopt;
    return CHandoffMessage {GetInt(&bytes[0]), GetInt(&bytes[4]), GetInt(&bytes[8])};
}

int32_t PositionCode(double y, int nMaxY)
{
    if (nMaxY == 0)
        return 32768;
    // With y 270 and nMaxY 1080, a quarter is 16384 and the code 49151; PositionFromCode gets
    // 16384 back and returns 270 on an equal screen.
    return TruncateToInt32(65535.0 - double(TruncateToInt32(y / nMaxY * 65536.0)));
}

double PositionFromCode(int32_t nCode, int nMaxY)
{
    // The product wraps as an unsigned 32-bit number, as every copy on the network takes
    // it, so the picture enters at the height the neighbour meant.
    uint32_t nProduct = uint32_t(nMaxY) * (65535u - uint32_t(nCode));
    return nProduct / 65536.0;
}

int NormaliseHeading(long long nHeading)
{
    // 180 and -180 both stay as they are; 181 becomes -179 and 540 becomes 180.
    if (nHeading > 180)
        nHeading -= 360 * ((nHeading + 179) / 360);
    else if (nHeading < -180)
        nHeading += 360 * ((179 - nHeading) / 360);
    return int(nHeading);
}

CHandoffMessage MakeHandoff(int32_t nKind, double y, int nMaxY, int nHeading)
{
    return {nKind, PositionCode(y, nMaxY), -nHeading};
}

CHandoffMessage MakeParting(bool bToLeft)
{
    if (bToLeft)
        return {kKindEnterRight, 32768, 180};
    return {kKindEnterLeft, 32768, 0};
}

CArrival ReceiveMessage(const CHandoffMessage& message, int nMaxX, int nMaxY)
{
    CArrival arrival;
    if (message.nKind == kKindAck) {
        arrival.action = CArrival::EAction::Away;
        return arrival;
    }
    if (message.nKind != kKindEnterRight && message.nKind != kKindEnterLeft)
        return arrival;
    arrival.action = CArrival::EAction::Enter;
    arrival.x = message.nKind == kKindEnterRight ? nMaxX - 1 : 0;
    arrival.y = PositionFromCode(message.nPosition, nMaxY);
    // Undoes the sender's negation, in a wider type because the lowest int32_t has no 32-bit
    // negative.
    long long nHeading = -static_cast<long long>(message.nHeading);
    if (std::llabs(nHeading) > kHeadingBound)
        nHeading = NormaliseHeading(nHeading);
    arrival.nHeading = int(nHeading);
    // Position and heading go back unchanged, since CHandoffRouter::TakeAck compares both with the
    // offer.
    arrival.reply = message;
    arrival.reply.nKind = kKindAck;
    return arrival;
}

} // namespace reelix
