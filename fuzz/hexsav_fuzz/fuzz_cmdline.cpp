// The command line of hexsav: the host switches, then the host's switch letters and the
// --render options, as main takes them apart. Arguments are separated by newlines.
#include "hexsav.h"

#include "platform/host.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    std::string error;
    if (!platform::take_host_options(args, &error))
        return 0;
    Launch l = ParseLaunch(args);
    switch (l.mode) {
    case Launch::Mode::Render:
        if (l.renderPath.empty() || l.renderWidth < 1 || l.renderWidth > 8192 || l.renderHeight < 1 ||
            l.renderHeight > 8192 || l.renderFrames < 1)
            __builtin_trap();
        break;
    case Launch::Mode::Exit:
        break;
    default:
        if (!l.error.empty())
            __builtin_trap();
        break;
    }
    for (const std::string& a : args)
        (void)MatchOption(a, "s");
    return 0;
}
