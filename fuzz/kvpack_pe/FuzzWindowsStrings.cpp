// String 1 of arbitrary "Windows programs": found, read and rewritten without reading or
// writing outside the file.

#include "kvpack/WindowsStrings.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvpack::Bytes file(data, data + size);
    std::vector<kvpack::WindowsString> found;
    std::string error, text;
    if (!kvpack::FindWindowsString1(file, &found, &error))
        return 0;
    for (const kvpack::WindowsString& s : found)
        if (s.offset + 2 * s.length > file.size())
            std::abort();
    if (!kvpack::ReadWindowsString1(file, &text, &error))
        std::abort();
    const size_t before = file.size();
    if (kvpack::WriteWindowsString1(&file, "Titre \xC3\xA9|notice", &error) && file.size() != before)
        std::abort();
    return 0;
}
