// The process hooks of platform/process.h on Windows.
#include "platform/process.h"

#include <cstdlib>

namespace platform {

void set_environment_default(const std::string& name, const std::string& value)
{
    if (!std::getenv(name.c_str()))
        _putenv((name + "=" + value).c_str());
}

// Windows ends a saver with a window message, which its window handles.
void stop_on_end_signals(Loop&, std::function<void()>) {}

void end_as_signalled() {}

} // namespace platform
