// First byte even: the rest is a datagram as the socket hands it over, decoded and acted
// on for a few screen sizes; the same bytes as a packet between copies on one display;
// and, cut into 12-byte datagrams, what reaches a holder of the port with copies either
// side of it. Odd: the rest is a command line, arguments split at NUL.
#include "app/CommandLine.h"
#include "net/HandoffMessage.h"
#include "net/HandoffRouter.h"
#include "player/Motion.h"

#ifdef REELIX_FUZZ_HOST_OPTIONS
#include "platform/host.h"
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace reelix;

static void Datagram(const uint8_t* data, size_t size)
{
    auto message = DecodeMessage(std::span<const uint8_t>(data, size));
    if (!message)
        return;
    if (EncodeMessage(*message) != *reinterpret_cast<const std::array<uint8_t, kMessageBytes>*>(data))
        std::abort();
    for (int maxY : {0, 1, 600, -40, 1 << 30}) {
        CArrival arrival = ReceiveMessage(*message, 1000, maxY);
        if (arrival.action != CArrival::EAction::Enter)
            continue;
        if (arrival.nHeading < -3600 || arrival.nHeading > 3600 || !std::isfinite(arrival.y))
            std::abort();
        // The receiver carries on stepping from there: nothing may overflow.
        CPlayerMotion motion([] { return 0; });
        motion.Start(1920, 1080, 320, maxY < 0 ? 1080 : 200);
        motion.m_x = arrival.x;
        motion.m_y = arrival.y;
        motion.m_nHeading = arrival.nHeading;
        CStepRules rules;
        int n = 0;
        for (int i = 0; i < 3; ++i)
            motion.Step(rules, [&] { return (n += 7919) & 0x7fff; }, [&](EEdge) {
                (void)MakeHandoff(kKindEnterRight, motion.m_y, motion.m_nMaxY, motion.m_nHeading);
            });
        if (motion.m_nHeading < -180 || motion.m_nHeading > 180)
            std::abort();
    }
}

static void Routing(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> bytes(data, size);
    if (auto packet = DecodePacket(bytes)) {
        auto again = EncodePacket(*packet);
        if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()))
            std::abort();
    }
    // The holder between two copies, each with an offer out; every datagram that passes
    // must go to a copy that is there, and an acknowledgement only once.
    CHandoffRouter router;
    router.SetNetwork(true, true);
    router.Place(1, {-1920, 0});
    router.Place(2, {1920, 0});
    (void)router.FromMember(1, ESide::Left, {kKindEnterRight, 32767, 180}, 0);
    (void)router.FromMember(2, ESide::Right, {kKindEnterLeft, 100, -5}, 0);
    uint32_t now = 0;
    int nAcks = 0;
    for (size_t i = 0; i + 1 + kMessageBytes <= size; i += 1 + kMessageBytes) {
        const uint8_t flags = data[i];
        now += flags >> 2;
        auto message = DecodeMessage(bytes.subspan(i + 1, kMessageBytes));
        for (const CDelivery& delivery : router.FromNetwork(flags & 1, flags & 2, *message, now)) {
            const auto order = router.Order();
            if (delivery.to != CDelivery::ETo::Member
                || std::find(order.begin(), order.end(), delivery.member) == order.end())
                std::abort();
            if (delivery.message.nKind == kKindAck && ++nAcks > 2)
                std::abort();
            if (delivery.message.nKind != kKindAck)
                (void)router.FromMember(delivery.member, delivery.side, {kKindAck, message->nPosition, message->nHeading},
                                        now);
        }
    }
}

static void CommandLine(const uint8_t* data, size_t size)
{
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += char(data[i]);
    }
#ifdef REELIX_FUZZ_HOST_OPTIONS
    std::string error;
    auto host = platform::take_host_options(args, &error);
    bool bHost = host && host->target != platform::HostOptions::Target::None;
#else
    bool bHost = false;
#endif
    (void)CommandText(args);
    CCommand command = ParseCommand(args, bHost);
    if (command.command == ECommand::Preview && command.nWindow == 0)
        __builtin_trap();
    if (command.command == ECommand::Invalid && command.strError.empty())
        __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] % 2 == 0) {
        Datagram(data + 1, size - 1);
        Routing(data + 1, size - 1);
    } else
        CommandLine(data + 1, size - 1);
    return 0;
}
