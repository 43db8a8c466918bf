// The command line of tizmo_32: the settings options, the host switches, the dialog switch
// and the --render options, as RunProgram takes them apart. Arguments are separated by newlines.
#include "shell/Program.h"
#include "shell/ScrnSav.h"
#include "shell/Settings.h"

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
    if (auto values = platform::take_setting_options(args, tizmo::SettingOptions(), &error)) {
        for (const auto& v : *values) {
            int n = std::stoi(v.value);
            if (v.key == "Delay" ? (n < 0 || n > 86400) : v.key == "Name" ? (n != 0 && n != 1) : (n < 0 || n > 256))
                __builtin_trap();
        }
    } else if (error.empty()) {
        __builtin_trap();
    }
    if (auto options = tizmo::ParseRenderOptions(args, &error)) {
        if (options->size.width < 1 || options->size.height < 1 || options->size.width > 16384
            || options->size.height > 16384)
            __builtin_trap();
        if (options->overrides.figure && (*options->overrides.figure < 0 || *options->overrides.figure > 22))
            __builtin_trap();
        if (options->overrides.tile && (*options->overrides.tile < 1 || *options->overrides.tile > 6))
            __builtin_trap();
        if (options->out.empty())
            __builtin_trap();
    }
    std::vector<std::string> rest = args;
    if (platform::take_host_options(rest, &error)) {
        auto switches = platform::parse_saver_switches(rest, &error);
        if (switches && switches->mode == platform::SaverSwitches::Mode::Preview && switches->window == 0)
            __builtin_trap();
    }
    return 0;
}
