// dialog_scale_from_resources on any text: the scale is always a quarter from 1 to 4.
#include "platform/dialog.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const double scale = platform::dialog_scale_from_resources(std::string(reinterpret_cast<const char*>(data), size));
    if (!(scale >= 1.0 && scale <= 4.0) || scale * 4 != double(int(scale * 4)))
        std::abort();
    return 0;
}
