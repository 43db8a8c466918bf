// The first byte splits the input: that many bytes (times 4) are the client's requests,
// the rest the compositor's events. Both are framed as the proxy frames them; what is
// framed lies within the input, and the outputs learnt are distinct.
#include "wire.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t split = std::min(size - 1, size_t(data[0]) * 4);
    const uint8_t* requests = data + 1;
    const uint8_t* events = requests + split;
    const size_t events_size = size - 1 - split;

    wire::Watch watch;
    wire::Outputs outputs;
    const auto inside = [](const wire::Message& m, const uint8_t* begin, size_t length) {
        if (m.body < begin + wire::kHeader || m.body + m.body_size > begin + length)
            std::abort();
    };
    const long r = wire::frame(requests, split, [&](const wire::Message& m) {
        inside(m, requests, split);
        watch.request(m);
    });
    const long e = wire::frame(events, events_size, [&](const wire::Message& m) {
        inside(m, events, events_size);
        watch.event(m, outputs);
    });
    if (r > long(split) || e > long(events_size))
        std::abort();
    for (size_t i = 0; i < outputs.size(); ++i)
        if (std::count(outputs.begin(), outputs.end(), outputs[i]) != 1)
            std::abort();
    for (uint32_t registry : watch.registries)
        if (wire::global_remove(registry, 1).size() != 12)
            std::abort();
    return 0;
}
