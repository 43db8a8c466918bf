#pragma once
// The 12-byte hand-off datagram between neighbouring savers: kind, vertical position code
// and negated heading, three signed 32-bit little-endian integers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace reelix {

constexpr uint16_t kHandoffPort = 15878;
constexpr std::size_t kMessageBytes = 12;

enum : int32_t {
    kKindAck = 0,       // your picture is with me now
    kKindEnterRight = 1, // sent to the left neighbour: enter at your right edge
    kKindEnterLeft = 2,  // sent to the right neighbour: enter at your left edge
};

struct CHandoffMessage {
    int32_t nKind = 0;
    int32_t nPosition = 0; // 65535 - floor(65536 * y / maxY) of the sender
    int32_t nHeading = 0;  // the sender's heading, negated
    friend bool operator==(const CHandoffMessage&, const CHandoffMessage&) = default;
};

// A signed 32-bit little-endian integer at p.
void PutInt(uint8_t* p, int32_t value);
int32_t GetInt(const uint8_t* p);

std::array<uint8_t, kMessageBytes> EncodeMessage(const CHandoffMessage& message);
// Only a datagram of exactly 12 bytes is a message.
std::optional<CHandoffMessage> DecodeMessage(std::span<const uint8_t> bytes);

// The sender's code for its top-left y. A picture as tall as the screen (maxY 0) has no
// relative height: it is sent as half-way down.
int32_t PositionCode(double y, int nMaxY);
// The receiver's y for a code: the same relative height on its own screen.
double PositionFromCode(int32_t nCode, int nMaxY);

// Brings a heading into -180 ... 180: the motion's step and an arrival both use it.
int NormaliseHeading(long long nHeading);

// The offer made at an edge: kind 1 at the left edge, 2 at the right.
CHandoffMessage MakeHandoff(int32_t nKind, double y, int nMaxY, int nHeading);
// The message a stopping saver leaves: to the left neighbour when there is one, entering
// at its right edge travelling left; otherwise to the right one, travelling right.
CHandoffMessage MakeParting(bool bToLeft);

// What the receiver does with a message from a neighbour.
struct CArrival {
    enum class EAction { None, Away, Enter } action = EAction::None;
    double x = 0, y = 0;
    int nHeading = 0;
    CHandoffMessage reply; // for Enter: the acknowledgement to send back
};
CArrival ReceiveMessage(const CHandoffMessage& message, int nMaxX, int nMaxY);

} // namespace reelix
