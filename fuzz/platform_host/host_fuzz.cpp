// take_host_options on argument vectors split at NUL bytes; the first one, when it
// starts with "env:", sets $XSCREENSAVER_WINDOW. What is left must be the arguments
// that are no host switches, in order; the screen-saver switches are read from it, and the
// backend choice for what was taken answers.
#include "platform/backend.h"
#include "platform/host.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> args;
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += char(data[i]);
        }
    }
    args.push_back(current);
    if (args[0].rfind("env:", 0) == 0) {
        setenv("XSCREENSAVER_WINDOW", args[0].c_str() + 4, 1);
        args.erase(args.begin());
    } else {
        unsetenv("XSCREENSAVER_WINDOW");
    }

    for (const auto& a : args)
        if (auto id = parse_window_id(a); id && *id == 0)
            abort();

    std::vector<std::string> original = args;
    std::string error;
    auto options = take_host_options(args, &error);
    if (!options) {
        if (error.empty())
            abort();
        return 0;
    }
    // The rest is the given arguments, in order, less the host switches taken.
    size_t j = 0;
    for (const auto& a : args) {
        while (j < original.size() && original[j] != a)
            ++j;
        if (j == original.size())
            abort();
        ++j;
        if (a == "--root" || a == "-root" || a == "--window")
            abort();
    }
    if (options->target == HostOptions::Target::WindowId && options->window_id == 0)
        abort();
    auto switches = parse_saver_switches(args, &error);
    if (switches && switches->mode == SaverSwitches::Mode::Preview && switches->window == 0)
        abort();
    if (!switches && error.empty())
        abort();
    // A backend taken is one there is, and the choice either names backends or says why not.
    if (!options->backend.empty() && !parse_backend(options->backend))
        abort();
    std::string why;
    std::vector<Backend> order = choose_backends(*options, size % 2 ? "wayland-0" : nullptr, size % 3 ? ":0" : nullptr, &why);
    if (order.empty() == why.empty())
        abort();
    return 0;
}
