// The text conversions on arbitrary bytes: what reads as UTF-8 Windows-1252 can hold comes
// back unchanged, and every byte string and UTF-16 run converts without fault.

#include "scene/Windows1252.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string stored, error;
    if (kvsave::Utf8ToWindows1252(text, &stored, &error)) {
        if (stored.size() > size || kvsave::Windows1252ToUtf8(stored) != text)
            std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    std::string back;
    if (!kvsave::Utf8ToWindows1252(kvsave::Windows1252ToUtf8(text), &back, &error) || back != text)
        std::abort();
    std::string wide = kvsave::Utf16ToUtf8(data, size / 2);
    kvsave::Utf8ToWindows1252(wide, &stored, &error);
    return 0;
}
