/*
 * Finds a raw data resource of the running program by its number and returns a view into the
 * loaded module, with nothing to free, or an empty span if there is none.
 */
#include "platform/process.h"

#include <windows.h>

namespace platform {

std::span<const uint8_t> program_data_resource(int id)
{
    HMODULE self = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10)); // RT_RCDATA
    if (!found)
        return {};
    HGLOBAL loaded = LoadResource(self, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    DWORD size = SizeofResource(self, found);
    if (!data || size == 0)
        return {};
    return {static_cast<const uint8_t*>(data), size_t(size)};
}

} // namespace platform
