// Strings 1 and 2 of arbitrary "Windows programs": found, read and rewritten (title and
// notice apart, or together in an older player's string 1) without reading or writing
// outside the file.

#include "kvpack/WindowsStrings.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvpack::Bytes file(data, data + size);
    std::vector<kvpack::WindowsString> found;
    std::string error, text;
    for (int id : {1, kvpack::kNoticeString}) {
        if (!kvpack::FindWindowsString(file, id, &found, &error))
            continue;
        for (const kvpack::WindowsString& s : found)
            if (s.offset + 2 * s.length > file.size())
                std::abort();
        if (!kvpack::ReadWindowsString(file, id, &text, &error))
            std::abort();
    }
    const size_t before = file.size();
    if (kvpack::WriteSaverStrings(&file, "Titre \xC3\xA9|notice", &error) && file.size() != before)
        std::abort();
    return 0;
}
