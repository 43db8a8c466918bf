// kvpack's description parser on arbitrary text: a description or a message naming the
// line, nothing else. What it accepts must hold only values the scene can store.
#include "kvpack/Description.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvpack::Description d;
    std::string error;
    if (!kvpack::ParseDescription(std::string(reinterpret_cast<const char*>(data), size), "fuzz", &d, &error)) {
        if (error.rfind("fuzz:", 0) != 0)
            __builtin_trap();
        return 0;
    }
    if (d.kind > 2 || d.placement > 2)
        __builtin_trap();
    for (const kvpack::SpriteSpec& s : d.sprites)
        if (s.phases < 1 || s.image.empty())
            __builtin_trap();
    return 0;
}
